/*
 * Converts text between UTF-8, UTF-16 and little-endian UTF-16 bytes, and maps code-page names to
 * Windows numbers. DecodeUtf8 is the one strict decoder: IsValidUtf8 fails on its first rejection,
 * while Utf8ToUtf16 replaces each rejected byte with U+FFFD and goes on. Utf16ToUtf8 likewise
 * replaces unpaired surrogates.
 */
#include "platform/CodePage.h"

#include <cctype>

namespace tarn {
namespace {

// The length of the well-formed UTF-8 sequence at the start of [at, end) and its value in c;
// 0 for a malformed one (overlong forms, surrogates, values beyond U+10FFFF, a cut sequence).
size_t DecodeUtf8(const unsigned char* at, const unsigned char* end, char32_t& c) {
    const unsigned char lead = *at;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    size_t more = 0;
    unsigned char low = 0x80;  // bounds of the second byte, which rule out overlong forms,
    unsigned char high = 0xBF; // surrogates and values beyond U+10FFFF
    // C0 and C1 could only spell values below 0x80, so two-byte leads start at C2: C3 A9 gives
    // (0x03 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        // After E0 a second byte below A0 is overlong; after ED one above 9F would encode U+D800
        // to U+DFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
        // After F0 a second byte below 90 is overlong; after F4 one above 8F exceeds U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The sequence must fit before end; the second byte is checked against the bounds, and every
    // continuation byte must be 10xxxxxx.
    if (static_cast<size_t>(end - at) <= more || at[1] < low || at[1] > high)
        return 0;
    for (size_t i = 1; i <= more; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (at[i] & 0x3F);
    }
    return more + 1;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    char32_t c = 0;
    // Stops at the first malformed sequence; empty text is valid.
    for (size_t length = 0; at < end; at += length)
        if ((length = DecodeUtf8(at, end, c)) == 0)
            return false;
    return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string text;
    text.reserve(utf8.size());
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = at + utf8.size();
    while (at < end) {
        char32_t c = 0;
        const size_t length = DecodeUtf8(at, end, c);
        // A malformed sequence costs one byte, so what follows it still decodes.
        at += length == 0 ? 1 : length;
        if (length == 0)
            c = 0xFFFD;
        // Above the BMP the value splits into a surrogate pair: U+1F600 gives 0xD800 + 0x3D =
        // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(c);
        }
    }
    return text;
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
        // A high surrogate counts only with a low one right after it; the pair recombines and both
        // units are consumed.
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            put(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (high || low) {
            // An unpaired surrogate of either kind becomes U+FFFD.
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
        // Low byte first.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::u16string Utf16FromLeBytes(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // A trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

unsigned WindowsCodePageOf(std::string_view name) {
    // Names compare case-insensitively by upper-casing first, so "gbk" finds 936.
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const struct {
        std::string_view Name;
        unsigned CodePage;
    } kNamed[] = {{"GBK", 936},          {"GB2312", 936},   {"BIG5", 950},   {"SHIFT_JIS", 932},
                  {"SJIS", 932},         {"EUC-KR", 949},   {"UHC", 949},    {"UTF-8", 65001},
                  {"ISO-8859-1", 28591}, {"LATIN1", 28591}, {"ASCII", 20127}};
    for (const auto& named : kNamed)
        if (upper == named.Name)
            return named.CodePage;
    // "CP936", "WINDOWS-1252", "MS936": the number after the prefix.
    for (std::string_view prefix : {"CP", "WINDOWS-", "MS"}) {
        // A prefix with nothing after it is skipped; the first prefix that matches decides:
        // "CP1252" yields 1252, "CP12X" yields 0.
        if (!std::string_view(upper).starts_with(prefix) || upper.size() == prefix.size())
            continue;
        unsigned number = 0;
        for (char c : std::string_view(upper).substr(prefix.size())) {
            // Checking the bound before each multiply keeps number from wrapping however many
            // digits follow.
            if (c < '0' || c > '9' || number > 65535)
                return 0;
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        return number > 0 && number <= 65535 ? number : 0;
    }
    // 0 for any name not recognised.
    return 0;
}

} // namespace tarn
