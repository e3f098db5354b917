#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The handshake at the start of every gate connection: the gate sends a token, enciphered
// with the string codec under the token password and gate-coded; the launcher answers with
// the upper-case hex MD5 of the upper-case hex MD5 of the token, enciphered under the answer
// password and gate-coded.

// The plain token of a token payload (the text between the frame marks), as UTF-8; nullopt
// when the payload does not decode or decipher to a non-empty text that has an 8-bit form. The
// codec has no integrity check, so a token under another password is caught only by what its
// garbage deciphers to.
std::optional<std::string> DecodeGateToken(std::string_view payload);

// The answer payload for a plain token; the digests are taken over its 8-bit form.
std::string EncodeGateAnswer(std::string_view token);

// The whole launcher side for one read of the token frame: drops its first and last
// character (the frame marks) and answers the answer payload; nullopt as DecodeGateToken.
std::optional<std::string> AnswerGateToken(std::string_view received);

// The gate's side, for the local operator services and the tests.
struct TGateToken {
    std::string Token;   // the plain random text
    std::string Payload; // what goes between the frame marks
};
TGateToken MakeGateToken();

// True when payload (an answer without its frame digit) answers token.
bool CheckGateAnswer(std::string_view token, std::string_view payload);

} // namespace tarn
