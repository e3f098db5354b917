#pragma once

#include "net/JsonDocument.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The reading rules shared by the mod list and the server list. A member is looked up in an
// object only; any other value has no members.

// A parsed document, or nullopt when the text is not JSON or nests deeper than kMaxJsonDepth.
std::optional<nlohmann::json> ParseJsonDocument(std::string_view text);

// The member, or nullptr when it is missing, null or value is not an object.
const nlohmann::json* JsonMember(const nlohmann::json& value, const char* key);

// A string member as its text, a missing one as empty text; any other value as its compact JSON
// text, so a number reads as its decimal text.
std::string JsonText(const nlohmann::json& value, const char* key);

// An integer member as a 64-bit value, a missing one as 0. A fractional number reads rounded to
// the nearest integer (halves to even), a Boolean as 0 or 1, a string holding a decimal integer
// as that integer; anything else as 0.
int64_t JsonInteger(const nlohmann::json& value, const char* key);

// The integer rules of JsonInteger for a fractional number and for a text, for readers that
// do not hold an nlohmann::json.
int64_t IntegerOfNumber(double number);
int64_t IntegerOfText(std::string_view text);

// The low 32 bits of a value read with JsonInteger, as the fields keep them.
int32_t Low32(int64_t value);

// A whole text of decimal digits with an optional '-' that fits 32 bits; nullopt otherwise.
std::optional<int32_t> DecimalInteger(std::string_view text);

} // namespace tarn
