#pragma once

#include <string>
#include <string_view>

namespace tarn {

// What a log line shows in place of a secret: a fixed text that tells neither the secret nor
// its length (an empty secret stays empty, which is itself worth knowing).
std::string MaskSecret(std::string_view secret);

// Whether a field of that name carries a secret or personal data: its name contains "pass",
// "pwd", "token", "code", "secret", "key", "credential", "session", "phone", "mobile", "card",
// "truename", "true_name", "realname" or "real_name", in any case.
bool IsSecretFieldName(std::string_view name);

// Masks the values of secret fields (IsSecretFieldName) wherever they stand in a text from
// outside: form fields ("a=1&password=x"), JSON members of any type ({"token":["x"]}, a number,
// an object), at any depth, in JSON carried inside a JSON string ({"data":"{\"token\":1}"}) and
// in percent-encoded forms inside a value. Everything else is kept so the line stays useful.
// Takes time in proportion to the text, however long or deeply nested.
std::string MaskSecretFields(std::string_view text);

} // namespace tarn
