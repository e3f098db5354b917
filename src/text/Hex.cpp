/*
 * Converts between bytes and hexadecimal text, and handles the %XX escapes built on it. HexDigit
 * and HexDigitValue are the single-digit halves that the four whole-text functions use. No state
 * is kept between calls.
 */
#include "text/Hex.h"

namespace tarn {

char HexDigit(unsigned value, THexCase letters) {
    const char* digits = letters == THexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Only the low four bits count, so a whole byte can be passed: 0x3C gives 'c'.
    return digits[value & 15];
}

std::string HexText(std::string_view bytes, THexCase letters) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // High four bits first: byte 0xA7 gives "a7".
        hex += HexDigit(c >> 4, letters);
        hex += HexDigit(c, letters);
    }
    return hex;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Example: "0aFF" gives the bytes 0x0A and 0xFF, "0g" gives nullopt, and "" gives an empty string.
std::optional<std::string> BytesFromHex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t at = 0; at < hex.size(); at += 2) {
        const int high = HexDigitValue(hex[at]), low = HexDigitValue(hex[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string PercentEscape(unsigned char byte) {
    // Example: byte 0x2F gives "%2F".
    return '%' +
           HexText(std::string_view(reinterpret_cast<const char*>(&byte), 1), THexCase::Upper);
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        // A "%" needs two more characters; at + 2 < size checks that both exist before either is
        // read. Example: "a%2Fb" gives "a/b", while "50%", "%4" and "%zz" stay as they are.
        const int high = text[at] == '%' && at + 2 < text.size() ? HexDigitValue(text[at + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(text[at + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits just used; the loop's ++at then steps past the second.
            at += 2;
        } else {
            out += text[at];
        }
    }
    return out;
}

} // namespace tarn
