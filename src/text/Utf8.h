#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Texts inside the launcher are UTF-8 (std::string), or UTF-16 (std::u16string) where the
// byte layout of UTF-16 matters.

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The longest prefix of text no longer than maxBytes that ends at a character's start, so
// that a cut text never ends inside a character.
size_t Utf8CutLength(std::string_view text, size_t maxBytes);

// Malformed UTF-8 becomes U+FFFD, one for every byte that starts no well-formed character.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Two bytes per code unit, low byte first, no terminator and no byte-order mark.
std::string Utf16LeBytes(std::u16string_view utf16);
// The inverse; an odd final byte is dropped.
std::u16string Utf16FromLeBytes(std::string_view bytes);

} // namespace tarn
