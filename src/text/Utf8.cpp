/*
 * Checks, cuts and converts UTF-8, UTF-16 and UTF-16LE byte strings. CharacterLength is the single
 * rule for what counts as a well-formed UTF-8 character. IsValidUtf8 uses it to accept or reject a
 * text. Utf8ToUtf16 uses it with Decode to turn each character into a code point, or a malformed
 * byte into U+FFFD. The UTF-16 functions do the reverse direction and the plain little-endian byte
 * layout.
 */
#include "text/Utf8.h"

namespace tarn {
namespace {

bool IsContinuation(unsigned char byte) {
    // Continuation bytes are 10xxxxxx, that is 0x80 to 0xBF.
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed character that starts at `at`, or 0 when none does.
size_t CharacterLength(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = *at;
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80;  // bounds of the second byte, which rule out overlong forms,
    unsigned char high = 0xBF; // surrogates and values beyond U+10FFFF
    // 0xC0 and 0xC1 are left out because every character they start is overlong. Continuation
    // bytes and 0xF5 to 0xFF fall to the final else and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be overlong: E0 80 80 is rejected. After 0xED
        // a second byte above 0x9F would be a surrogate: ED A0 80 is rejected.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 a second byte below 0x90 is overlong. After 0xF4 one above 0x8F is beyond
        // U+10FFFF: F4 90 80 80 is rejected.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length check comes first, so at[1] is only read when the text holds the whole character.
    // Both bounds lie inside 0x80 to 0xBF, so this also proves the second byte is a continuation.
    if (static_cast<size_t>(end - at) < length || at[1] < low || at[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(at[i]))
            return 0;
    return length;
}

char32_t Decode(const unsigned char* at, size_t length) {
    if (length == 1)
        return at[0];
    // 0x7F >> length leaves the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07
    // for 4. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t code = at[0] & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (at[i] & 0x3F);
    return code;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        const size_t length = CharacterLength(at, end);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

size_t Utf8CutLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text.size();
    size_t cut = maxBytes;
    // text[cut] exists because text is longer than maxBytes. The loop backs up over continuation
    // bytes to the start of the character they belong to. Example: "aé" (61 C3 A9) with maxBytes 2
    // gives 1. A text of nothing but continuation bytes gives 0.
    while (cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut])))
        --cut;
    return cut;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // One UTF-16 unit per input byte is an upper bound: even a four-byte character gives only two
    // units.
    out.reserve(utf8.size());
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = at + utf8.size();
    while (at < end) {
        const size_t length = CharacterLength(at, end);
        const char32_t code = length == 0 ? 0xFFFD : Decode(at, length);
        // After a malformed byte only that byte is skipped, so decoding picks up again at the next
        // byte.
        at += length == 0 ? 1 : length;
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            // Example: U+1F600 minus 0x10000 is 0xF600. Its top ten bits give 0xD83D and its low
            // ten bits give 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (size_t i = 0; i < utf16.size(); ++i) {
        char16_t unit = utf16[i];
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // A high surrogate counts only when a low one follows directly; otherwise either half
        // alone becomes U+FFFD.
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            put(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (high || low) {
            put(0xFFFD);
        } else {
            put(unit);
        }
    }
    return out;
}

std::string Utf16LeBytes(std::u16string_view utf16) {
    std::string bytes;
    bytes.reserve(utf16.size() * 2);
    for (char16_t unit : utf16) {
        // Example: unit 0x00E9 gives the bytes E9 00.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::u16string Utf16FromLeBytes(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // i + 1 < size stops before an odd final byte, which therefore gives no unit.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

} // namespace tarn
