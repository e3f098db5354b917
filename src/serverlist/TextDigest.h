#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Lower-case hexadecimal MD5 of bytes.
std::string Md5Hex(std::string_view bytes);

// Upper-case hexadecimal MD5 of a text's bytes in the system ANSI code page. A text with a
// character the code page lacks is hashed as its UTF-8 bytes.
std::string AnsiTextMd5(std::string_view utf8);

} // namespace tarn
