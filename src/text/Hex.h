#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

enum class THexCase { Lower, Upper };

// The hexadecimal digit of value's lowest four bits.
char HexDigit(unsigned value, THexCase letters = THexCase::Lower);

// Two hexadecimal digits per byte, first byte first.
std::string HexText(std::string_view bytes, THexCase letters = THexCase::Lower);

// The value of one hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

// The bytes a text of hexadecimal digit pairs spells; nullopt for an odd count or a character
// that is not a digit.
std::optional<std::string> BytesFromHex(std::string_view hex);

// "%" and two upper-case digits: how URL forms and our own key files write a byte.
std::string PercentEscape(unsigned char byte);

// Every "%" followed by two hexadecimal digits becomes that byte; anything else, a stray "%"
// included, stays as it is.
std::string PercentDecoded(std::string_view text);

} // namespace tarn
