#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The gate's 6-bit text coding: Base64 arithmetic (three bytes to four characters, most
// significant bits first, "=" padding) over the alphabet
// "<>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~[]&^|?@{}". Byte buffers are held in
// std::string.

std::string EncodeGateText(std::string_view bytes);

// Carriage returns and line feeds are skipped; "=" ends the data of the current group. A
// character outside the alphabet, or a group left with a single character, gives nullopt.
std::optional<std::string> DecodeGateText(std::string_view text);

} // namespace tarn
