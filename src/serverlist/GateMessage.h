#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The header of a gate message: a packed 12-byte little-endian record.
struct TDefaultMessage {
    int32_t Recog = 0;  // result or object code
    uint16_t Ident = 0; // message identifier
    uint16_t Param = 0;
    uint16_t Tag = 0;
    uint16_t Series = 0;

    bool operator==(const TDefaultMessage&) const = default;
};

// A header travels as 44 gate-coded characters: the 12 header bytes and 20 zero bytes, the two
// 16-byte blocks each AES-128 enciphered on its own under the coder password.
inline constexpr size_t kGateHeaderChars = 44;

// The message coder of the gate connection. It starts with the build's initial password.
class TMessageCoder {
public:
    TMessageCoder();
    ~TMessageCoder();
    TMessageCoder(const TMessageCoder&) = delete;
    TMessageCoder& operator=(const TMessageCoder&) = delete;

    // Only the first 16 bytes make the key, zero-padded when shorter.
    void SetPassword(std::string_view password);
    const std::string& Password() const { return FPassWord; }

    // Decodes a 44-character header; a shorter text leaves the missing bytes zero and longer
    // data past 32 bytes is ignored. nullopt when the text is not gate-coded.
    std::optional<TDefaultMessage> DecodeMessage(std::string_view value) const;

    // The gate's side: the 44-character header of a message.
    std::string EncodeMessage(const TDefaultMessage& message) const;

private:
    std::string FPassWord;
    std::array<unsigned char, 16> FKey{};
};

// The header of a received frame payload: nullopt for payloads starting with "+", shorter
// than a header, or not decodable. What follows the header (the body) is not read.
std::optional<TDefaultMessage> ParseGateMessage(const TMessageCoder& coder,
                                                std::string_view payload);

// A server entry's key: deciphered with the setting-text codec, a non-empty result becomes
// the coder password. Answers whether it did.
bool ApplyServerKey(TMessageCoder& coder, std::string_view key);

} // namespace tarn
