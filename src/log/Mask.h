#pragma once

#include <string>
#include <string_view>

namespace tarn {

// What a log line shows in place of a secret: a fixed text that tells neither the secret nor
// its length (an empty secret stays empty, which is itself worth knowing).
std::string MaskSecret(std::string_view secret);

// Whether a field of that name carries a secret: its name contains "pass", "pwd", "token",
// "code", "secret", "key", "credential" or "session", in any case.
bool IsSecretFieldName(std::string_view name);

// Masks the values of secret fields (IsSecretFieldName) in a form body ("a=1&password=x") or a JSON
// text
// ({"token":"x"}); everything else is kept so the line stays useful.
std::string MaskSecretFields(std::string_view text);

} // namespace tarn
