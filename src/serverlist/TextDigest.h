#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Upper-case hexadecimal MD5 of a text's bytes in the system ANSI code page. A text with a
// character the code page lacks is hashed as its UTF-8 bytes.
std::string AnsiTextMd5(std::string_view utf8);

} // namespace tarn
