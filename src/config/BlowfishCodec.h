#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace tarn {

// The launcher's symmetric codec: Blowfish in CBC with a random 8-byte IV in front of the
// ciphertext, ciphertext stealing for a last partial block and 8-bit CFB for messages shorter
// than one block. The ciphertext is always the plaintext length plus 8 (an empty plaintext gives
// an empty ciphertext). There is no integrity check: a wrong password yields garbage of the
// right length. Byte buffers are held in std::string.
//
// Passwords are UTF-16 texts; the key is their UTF-16LE bytes when at most 56 bytes long,
// otherwise the SHA-1 digest of those bytes. An empty password throws std::invalid_argument.

// Where the IV comes from. A derived IV is the start of the SHA-256 digest of the password and
// the plaintext: equal inputs give equal bytes, which is what a reproducible build of a branded
// launcher needs and tells a reader no more than that two inputs were equal (the passwords are
// built into every launcher anyway). Everything the launcher enciphers at run time takes a
// random IV.
enum class TIvSource { isRandom, isDerived };

std::string BlowfishEncryptBytes(std::string_view plain, std::u16string_view password,
                                 TIvSource ivSource = TIvSource::isRandom);

// Deciphers the whole ciphertext and appends the plaintext to plain.
void BlowfishDecryptStream(std::string_view cipher, std::string& plain,
                           std::u16string_view password);

// Deciphers as BlowfishDecryptStream does and hands the plaintext to consume in order, in pieces
// of pieceSize bytes (rounded up to whole blocks; the last piece also takes the stolen tail). The
// next piece is deciphered on a second thread while consume works on the current one. Stops at
// the first piece consume refuses; true when every piece was taken.
bool BlowfishDecryptPieces(std::string_view cipher, std::u16string_view password, size_t pieceSize,
                           const std::function<bool(std::string_view)>& consume);

// Enciphers the UTF-16LE bytes of text; Base64 result.
std::string BlowfishEncryptText(std::u16string_view text, std::u16string_view password);
// The inverse; malformed Base64 deciphers as if it were empty.
std::u16string BlowfishDecryptText(std::string_view base64, std::u16string_view password);

// Enciphers a byte buffer; Base64 result.
std::string BlowfishEncryptMemory(std::string_view bytes, std::u16string_view password);

// The text operations under the common setting-text password.
std::string EncryptSettingText(std::u16string_view text);
std::u16string DecryptSettingText(std::string_view base64);

// BlowfishEncryptMemory under the start-record password.
std::string EncryptStartRecord(std::string_view bytes);

// A password setting (ASCII) as the UTF-16 text the codec takes.
std::u16string CodecPassword(std::string_view asciiPassword);

namespace detail {
// Enciphering with a chosen IV, so that known-answer tests can pin the output.
std::string BlowfishEncryptWithIv(std::string_view plain, std::u16string_view password,
                                  const std::array<unsigned char, 8>& iv);
} // namespace detail

} // namespace tarn
