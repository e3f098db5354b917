#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// RFC 4648 alphabet with "=" padding and no line breaks.
std::string Base64Encode(std::string_view bytes);

// Line breaks and surrounding blanks are ignored; any other character outside the alphabet, a
// misplaced "=" or a length that is not a multiple of four gives nullopt.
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace tarn
