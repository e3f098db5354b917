#pragma once

#include <string>

namespace tarn {

// A server list that the mod list marks as enciphered arrives as the Base64 text of a sealed
// text whose deciphered bytes are in the system ANSI code page. Answers the list as UTF-8 text;
// a text that is not Base64, or whose bytes do not start with the sealed-text marker, is
// answered unchanged (it may be a plain list), and one that does not decipher gives empty text.
std::string OpenEncipheredServerList(const std::string& text);

} // namespace tarn
