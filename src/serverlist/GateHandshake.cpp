/*
 * Implements both sides of the gate handshake. On the launcher's side, the gate-coded token is
 * Base64-checked, deciphered under the token password and answered with its double MD5, enciphered
 * under the answer password. MakeGateToken and CheckGateAnswer do the gate's side with the same
 * passwords and digest, so a token they make round-trips through AnswerGateToken. All ciphering
 * goes through the Blowfish text codec over UTF-16.
 */
#include "serverlist/GateHandshake.h"

#include "config/Base64.h"
#include "config/BlowfishCodec.h"
#include "config/TarnSettings.h"
#include "config/TextDigest.h"
#include "platform/CodePage.h"
#include "serverlist/GateText.h"
#include "text/Utf8.h"

#include <array>
#include <openssl/rand.h>
#include <stdexcept>

namespace tarn {
namespace {

// Number of characters in a made token.
constexpr size_t kTokenLength = 16;

std::string ExpectedAnswer(std::string_view token) {
    // Both digests go through AnsiTextMd5, so the outer one is taken over the hex text of the
    // inner one.
    return AnsiTextMd5(AnsiTextMd5(token));
}

} // namespace

std::optional<std::string> DecodeGateToken(std::string_view payload) {
    const std::optional<std::string> cipher = DecodeGateText(payload);
    // The codec reads malformed Base64 as empty, which would hide a broken token.
    if (!cipher || !Base64Decode(*cipher))
        return std::nullopt;
    const std::u16string plain =
        BlowfishDecryptText(*cipher, CodecPassword(settings::kGateTokenPassword));
    std::string token = Utf16ToUtf8(plain);
    // A deciphered token must be non-empty and have an ANSI form, because the answer digests are
    // taken over that form.
    if (token.empty() || !Utf8ToAnsi(token))
        return std::nullopt;
    return token;
}

std::string EncodeGateAnswer(std::string_view token) {
    return EncodeGateText(BlowfishEncryptText(Utf8ToUtf16(ExpectedAnswer(token)),
                                              CodecPassword(settings::kGateAnswerPassword)));
}

std::optional<std::string> AnswerGateToken(std::string_view received) {
    // Two characters are the least that can hold both frame marks: "#abc!" yields the payload
    // "abc", and "#!" yields an empty one.
    if (received.size() < 2)
        return std::nullopt;
    const std::optional<std::string> token =
        DecodeGateToken(received.substr(1, received.size() - 2));
    if (!token)
        return std::nullopt;
    return EncodeGateAnswer(*token);
}

TGateToken MakeGateToken() {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, kTokenLength> random{};
    // RAND_bytes signals success with 1 only; anything else throws rather than making a
    // predictable token.
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
        throw std::runtime_error("gate handshake: no random bytes");
    TGateToken made;
    for (unsigned char r : random)
        made.Token += kLetters[r % kLetters.size()];
    made.Payload = EncodeGateText(
        BlowfishEncryptText(Utf8ToUtf16(made.Token), CodecPassword(settings::kGateTokenPassword)));
    return made;
}

bool CheckGateAnswer(std::string_view token, std::string_view payload) {
    const std::optional<std::string> cipher = DecodeGateText(payload);
    if (!cipher || !Base64Decode(*cipher))
        return false;
    // There is no integrity check, so an answer made under another password or for another token
    // fails only because it deciphers to a different text.
    return Utf16ToUtf8(BlowfishDecryptText(
               *cipher, CodecPassword(settings::kGateAnswerPassword))) == ExpectedAnswer(token);
}

} // namespace tarn
