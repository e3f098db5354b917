/*
 * Codes the fixed header of a gate message. Recog, Ident, Param, Tag and Series are packed
 * little-endian into the first 12 bytes of a zeroed 32-byte block, enciphered with AES-128 as two
 * separate 16-byte blocks, and gate-coded as text. Decoding reverses these steps and ignores bytes
 * 12 to 31. The key is the first 16 bytes of the coder's password, so SetPassword keeps the two in
 * step. ApplyServerKey replaces the password with one the server sends, and the destructor wipes
 * both key and password.
 */
#include "serverlist/GateMessage.h"

#include "config/BlowfishCodec.h"
#include "config/TarnSettings.h"
#include "platform/CodePage.h"
#include "serverlist/GateText.h"
#include "text/Utf8.h"

#include <algorithm>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace tarn {
namespace {

// Two AES blocks of 16 bytes.
constexpr size_t kCodedBytes = 32;

using TCodedBlock = std::array<unsigned char, kCodedBytes>;

// Both 16-byte blocks, each on its own (ECB without padding).
bool Aes128Blocks(const std::array<unsigned char, 16>& key, const TCodedBlock& in, TCodedBlock& out,
                  bool encipher) {
    // The unique_ptr frees the context on every path out, including a failed step.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    int written = 0;
    // The chain stops at the first failing call. With padding off, the 32 input bytes must give
    // exactly 32 output bytes.
    return context &&
           EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr,
                             encipher ? 1 : 0) == 1 &&
           EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
           EVP_CipherUpdate(context.get(), out.data(), &written, in.data(),
                            static_cast<int>(in.size())) == 1 &&
           written == static_cast<int>(out.size());
}

uint16_t ReadU16(const unsigned char* p) {
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void WriteU16(unsigned char* p, uint16_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

} // namespace

// The build refuses an empty initial password, so this always derives the key.
TMessageCoder::TMessageCoder() {
    SetPassword(settings::kGateCoderPassword);
}

TMessageCoder::~TMessageCoder() {
    OPENSSL_cleanse(FKey.data(), FKey.size());
    OPENSSL_cleanse(FPassWord.data(), FPassWord.size());
}

void TMessageCoder::SetPassword(std::string_view password) {
    // The same password returns early, so the key is not rebuilt.
    if (password == FPassWord)
        return;
    OPENSSL_cleanse(FPassWord.data(), FPassWord.size());
    FPassWord = password;
    FKey.fill(0);
    // The key is the password's first 16 bytes, zero-filled: "abc" gives 'a', 'b', 'c' and 13
    // zeros. Passwords that share their first 16 bytes give the same key.
    std::copy_n(FPassWord.begin(), std::min(FPassWord.size(), FKey.size()), FKey.begin());
}

std::optional<TDefaultMessage> TMessageCoder::DecodeMessage(std::string_view value) const {
    const std::optional<std::string> bytes = DecodeGateText(value);
    if (!bytes)
        return std::nullopt;
    TCodedBlock coded{}, plain{};
    // A shorter decoded text is zero-padded to 32 bytes, and a longer one is cut at 32.
    std::copy_n(bytes->begin(), std::min(bytes->size(), coded.size()), coded.begin());
    if (!Aes128Blocks(FKey, coded, plain, false))
        return std::nullopt;
    TDefaultMessage message;
    // The bytes are assembled as unsigned so that shifting into bit 31 stays well-defined; only
    // then is the value cast to signed.
    message.Recog = static_cast<int32_t>(
        static_cast<uint32_t>(plain[0]) | static_cast<uint32_t>(plain[1]) << 8 |
        static_cast<uint32_t>(plain[2]) << 16 | static_cast<uint32_t>(plain[3]) << 24);
    // The 16-bit fields sit at offsets 4, 6, 8 and 10.
    message.Ident = ReadU16(&plain[4]);
    message.Param = ReadU16(&plain[6]);
    message.Tag = ReadU16(&plain[8]);
    message.Series = ReadU16(&plain[10]);
    return message;
}

std::string TMessageCoder::EncodeMessage(const TDefaultMessage& message) const {
    TCodedBlock plain{}, coded{};
    // The cast makes the shifts of a negative Recog well-defined; bytes 12 to 31 stay zero.
    const auto recog = static_cast<uint32_t>(message.Recog);
    for (size_t i = 0; i < 4; ++i)
        plain[i] = static_cast<unsigned char>(recog >> (8 * i));
    WriteU16(&plain[4], message.Ident);
    WriteU16(&plain[6], message.Param);
    WriteU16(&plain[8], message.Tag);
    WriteU16(&plain[10], message.Series);
    if (!Aes128Blocks(FKey, plain, coded, true))
        throw std::runtime_error("message coder: AES failed");
    return EncodeGateText(
        std::string_view(reinterpret_cast<const char*>(coded.data()), coded.size()));
}

std::optional<TDefaultMessage> ParseGateMessage(const TMessageCoder& coder,
                                                std::string_view payload) {
    // A payload starting with '+' is never read as a header, and nor is one shorter than the
    // header.
    if (payload.starts_with('+') || payload.size() < kGateHeaderChars)
        return std::nullopt;
    // Only the first kGateHeaderChars characters are decoded; anything after them is left to the
    // caller.
    return coder.DecodeMessage(payload.substr(0, kGateHeaderChars));
}

bool ApplyServerKey(TMessageCoder& coder, std::string_view key) {
    if (key.empty())
        return false;
    // The key is deciphered to UTF-16, then converted to UTF-8 and then to ANSI. If the ANSI form
    // is missing or empty, false is returned and the coder keeps its current password.
    const std::optional<std::string> password = Utf8ToAnsi(Utf16ToUtf8(DecryptSettingText(key)));
    if (!password || password->empty())
        return false;
    coder.SetPassword(*password);
    return true;
}

} // namespace tarn
