#pragma once

#include "account/RequestFields.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The value of "ext": the extension entries as one JSON object of texts (name before the first
// "=", the whole rest as the value), compact, non-ASCII written as itself, UTF-8, then Base64.
// An empty list gives the empty text.
std::string EncodeExtension(const TEntryList& extension);

// Sorts the signed list by whole entries, case-insensitively, and appends "sign=" with the
// SignDigest of the entries joined by "&" followed by the key.
void SignParameters(TEntryList& list, std::string_view key);

// The list as a form body: each entry split at its first "=", both halves form-encoded
// (FormEncode), joined by "&" in list order.
std::string FormBody(const TEntryList& list);

// Form encoding of UTF-8 text: letters, digits and "*-._" stay, a blank becomes "+", every
// other byte "%XX" with upper-case hexadecimal digits.
std::string FormEncode(std::string_view text);

// The encoding of the "truename" field, which the service expects already encoded inside the
// signed text: as FormEncode, but "!$'()@" stay as well.
std::string TruenameEncode(std::string_view text);

// What a list's entries decode back to on the other side: the extension object's text, for
// logs and for services that check the common block. nullopt when it is not Base64 JSON.
std::optional<std::string> DecodeExtension(std::string_view ext);

} // namespace tarn
