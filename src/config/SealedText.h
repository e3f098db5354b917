#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Sealed texts: UTF-8 enciphered with XXTEA (the corrected block TEA) under the build's
// sealed-text key and prefixed with its 8-character marker. Byte buffers are held in
// std::string.

// Bytes pack little-endian into 32-bit words; one extra word carries the plain length. The key
// is zero-extended to 16 bytes (longer keys are cut). Empty data gives an empty result.
std::string XXTEAEncrypt(std::string_view data, std::string_view key);
// Empty when the length word is out of range (wrong key, damaged data).
std::string XXTEADecrypt(std::string_view data, std::string_view key);

// The file image of a sealed text: marker followed by the ciphertext.
std::string SealText(std::string_view utf8);

// Opens a sealed image: nullopt when it does not start with the marker; an empty text when the
// rest does not decipher.
std::optional<std::string> OpenSealedText(std::string_view image);

// Writes content as a sealed file at path, creating or truncating it, readable and writable by
// its owner only (mode 0600). On failure returns false and, when why is given, the reason.
bool WriteEncryptedFile(const std::string& path, std::string_view content,
                        std::string* why = nullptr);

namespace detail {
// The cipher on whole words, for checks against published word-level vectors.
void XXTEAEncipherWords(std::vector<uint32_t>& words, const std::array<uint32_t, 4>& key);
void XXTEADecipherWords(std::vector<uint32_t>& words, const std::array<uint32_t, 4>& key);
} // namespace detail

} // namespace tarn
