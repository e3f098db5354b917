#pragma once

#include <string>
#include <string_view>

namespace tarn {

// What a log line shows in place of a secret: a fixed text that tells neither the secret nor
// its length (an empty secret stays empty, which is itself worth knowing).
std::string MaskSecret(std::string_view secret);

// Masks the values of secret-looking fields (names containing "pass", "pwd", "token", "code",
// "secret" or "key", in any case) in a form body ("a=1&password=x") or a JSON text
// ({"token":"x"}); everything else is kept so the line stays useful.
std::string MaskSecretFields(std::string_view text);

} // namespace tarn
