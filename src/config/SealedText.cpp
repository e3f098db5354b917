/*
 * XXTEA over little-endian 32-bit words, used to seal texts: the plaintext length is appended as
 * one extra word before enciphering, and the sealed image is the settings marker followed by the
 * ciphertext. XXTEAEncrypt and XXTEADecrypt convert bytes to words and back around the word-level
 * cipher in detail. OpenSealedText tells a missing marker (nullopt) apart from a ciphertext that
 * fails its length check (empty text). WriteEncryptedFile seals and writes in one atomic step.
 */
#include "config/SealedText.h"

#include "config/TarnSettings.h"
#include "platform/Files.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarn {
namespace {

using TWords = std::vector<uint32_t>;
using TKey = std::array<uint32_t, 4>;

// Enciphering adds this to the running sum once per round. Deciphering starts from rounds times
// this value and subtracts it each round.
constexpr uint32_t kDelta = 0x9E3779B9;

TWords ToWords(std::string_view bytes) {
    // A partial last word is zero-padded: 5 bytes give 2 words, with byte 4 in the low byte of
    // word 1.
    TWords words((bytes.size() + 3) / 4, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]))
                        << (8 * (i % 4));
    return words;
}

// When count is below four times the word count, the padding bytes are dropped.
std::string ToBytes(const TWords& words, size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
    return bytes;
}

TKey ToKey(std::string_view key) {
    // Only the first 16 bytes count. A 6-byte key fills word 0 and the low two bytes of word 1,
    // and leaves words 2 and 3 zero.
    TWords words = ToWords(key.substr(0, 16));
    TKey fixed{};
    std::copy(words.begin(), words.end(), fixed.begin());
    return fixed;
}

uint32_t Mix(uint32_t y, uint32_t z, uint32_t sum, uint32_t p, uint32_t e, const TKey& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

} // namespace

namespace detail {

void XXTEAEncipherWords(TWords& v, const TKey& k) {
    // Fewer than two words are left unchanged. The round count 6 + 52 / n gives 32 rounds for 2
    // words and 9 for 14.
    const uint32_t n = static_cast<uint32_t>(v.size());
    if (n < 2)
        return;
    uint32_t rounds = 6 + 52 / n, sum = 0, z = v[n - 1];
    while (rounds-- > 0) {
        sum += kDelta;
        uint32_t e = (sum >> 2) & 3;
        for (uint32_t p = 0; p < n; ++p) {
            uint32_t y = v[(p + 1) % n];
            z = v[p] += Mix(y, z, sum, p, e, k);
        }
    }
}

void XXTEADecipherWords(TWords& v, const TKey& k) {
    const uint32_t n = static_cast<uint32_t>(v.size());
    if (n < 2)
        return;
    // The same round count is run backwards, over the words from last to first.
    uint32_t rounds = 6 + 52 / n, sum = rounds * kDelta, y = v[0];
    while (rounds-- > 0) {
        uint32_t e = (sum >> 2) & 3;
        for (uint32_t p = n; p-- > 0;) {
            uint32_t z = v[(p + n - 1) % n];
            y = v[p] -= Mix(y, z, sum, p, e, k);
        }
        sum -= kDelta;
    }
}

} // namespace detail

std::string XXTEAEncrypt(std::string_view data, std::string_view key) {
    if (data.empty())
        return {};
    TWords words = ToWords(data);
    // Example: 5 bytes become 2 data words plus the length word 5, so the ciphertext is 12 bytes.
    words.push_back(static_cast<uint32_t>(data.size()));
    detail::XXTEAEncipherWords(words, ToKey(key));
    return ToBytes(words, 4 * words.size());
}

std::string XXTEADecrypt(std::string_view data, std::string_view key) {
    if (data.empty())
        return {};
    TWords words = ToWords(data);
    detail::XXTEADecipherWords(words, ToKey(key));
    const size_t m = 4 * words.size();
    // The length must fall inside the last data word. With m = 12 only 5 to 8 is accepted, which
    // rejects most wrong keys.
    const size_t length = words.back();
    // Unsigned on purpose: for a single word m - 7 wraps and nothing is accepted.
    if (length < m - 7 || length > m - 4)
        return {};
    return ToBytes(words, length);
}

std::string SealText(std::string_view utf8) {
    return std::string(settings::kSealedTextMarker) + XXTEAEncrypt(utf8, settings::kSealedTextKey);
}

std::optional<std::string> OpenSealedText(std::string_view image) {
    std::string_view marker = settings::kSealedTextMarker;
    if (image.substr(0, marker.size()) != marker)
        return std::nullopt;
    return XXTEADecrypt(image.substr(marker.size()), settings::kSealedTextKey);
}

bool WriteEncryptedFile(const std::string& path, std::string_view content, std::string* why) {
    // The text carries the session's tokens: readable by its owner only, whatever the umask and
    // whatever mode an older file had.
    return WriteFileAtomically(path, SealText(content), 0600, why);
}

} // namespace tarn
