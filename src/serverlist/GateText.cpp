/*
 * Codes bytes to text and back as Base64 over the gate's own alphabet. A table built at compile
 * time maps each byte to its 6-bit value, or -1 for bytes outside the alphabet. EncodeGateText
 * packs three bytes into 24 bits and emits four characters. DecodeGateText gathers 6-bit values
 * and flushes each full or padded group through FlushGroup.
 */
#include "serverlist/GateText.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tarn {
namespace {

constexpr std::string_view kAlphabet =
    "<>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~[]&^|?@{}";
constexpr int8_t kNotInAlphabet = -1;

// Bytes not in the alphabet stay -1. The 64 alphabet characters take the values 0 to 63 by
// position, so '<' is 0 and '}' is 63.
constexpr std::array<int8_t, 256> MakeValues() {
    std::array<int8_t, 256> values{};
    values.fill(kNotInAlphabet);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}
constexpr std::array<int8_t, 256> kValues = MakeValues();

// Appends the bytes of a group of count 6-bit values (2 to 4 of them, left-aligned in bits).
bool FlushGroup(uint32_t bits, int count, std::string& out) {
    // A single 6-bit value holds fewer than 8 bits, so no byte can come of it.
    if (count == 1)
        return false;
    // The count values sit left-aligned in 24 bits. Byte i is bits >> (16 - 8i), cut to 8 bits by
    // the char cast, so 3 values give 2 bytes.
    for (int i = 0; i < count - 1; ++i)
        out += static_cast<char>(bits >> (16 - 8 * i));
    return true;
}

} // namespace

std::string EncodeGateText(std::string_view bytes) {
    std::string text;
    // Four characters per started three-byte group; for example, 4 bytes reserve 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t bits = 0;
        for (size_t k = 0; k < 3; ++k)
            bits = (bits << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // Character k exists while k <= n. So n = 1 gives two characters and "==", and n = 2 gives
        // three characters and "=".
        for (size_t k = 0; k < 4; ++k)
            text += k <= n ? kAlphabet[(bits >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::optional<std::string> DecodeGateText(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            // A partial group is shifted left to where four values would sit; count 2, for
            // example, shifts by 12. Further '=' characters find count 0 and are skipped.
            if (count > 0 && !FlushGroup(bits << (6 * (4 - count)), count, bytes))
                return std::nullopt;
            bits = 0;
            count = 0;
            continue;
        }
        const int8_t value = kValues[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet)
            return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            // A full group always yields bytes, so its result needs no check.
            FlushGroup(bits, 4, bytes);
            bits = 0;
            count = 0;
        }
    }
    // Text that ends without padding still decodes, but a trailing lone character gives nullopt.
    if (count > 0 && !FlushGroup(bits << (6 * (4 - count)), count, bytes))
        return std::nullopt;
    return bytes;
}

} // namespace tarn
