/*
 * Holds the rules for reading members of parsed JSON. JsonMember is the single lookup and treats
 * non-objects, missing keys and nulls alike. JsonText and JsonInteger build on it. JsonInteger
 * hands fractional numbers and strings to IntegerOfNumber and IntegerOfText, so readers without a
 * json value get the same results. Low32 and DecimalInteger narrow values to 32 bits.
 */
#include "serverlist/JsonRead.h"

#include <charconv>
#include <cmath>

namespace tarn {

std::optional<nlohmann::json> ParseJsonDocument(std::string_view text) {
    return ParseBoundedJson<nlohmann::json>(text);
}

const nlohmann::json* JsonMember(const nlohmann::json& value, const char* key) {
    if (!value.is_object())
        return nullptr;
    auto found = value.find(key);
    if (found == value.end() || found->is_null())
        return nullptr;
    return &*found;
}

std::string JsonText(const nlohmann::json& value, const char* key) {
    const nlohmann::json* member = JsonMember(value, key);
    if (!member)
        return {};
    if (member->is_string())
        return member->get_ref<const std::string&>();
    // Non-string values come back as their compact dump, objects and arrays included; for example,
    // 12 gives "12" and true gives "true".
    return member->dump();
}

int64_t JsonInteger(const nlohmann::json& value, const char* key) {
    const nlohmann::json* member = JsonMember(value, key);
    if (!member)
        return 0;
    switch (member->type()) {
    case nlohmann::json::value_t::number_integer:
        return member->get<int64_t>();
    case nlohmann::json::value_t::number_unsigned:
        // Values above the int64 maximum come back negative through this conversion.
        return static_cast<int64_t>(member->get<uint64_t>());
    case nlohmann::json::value_t::number_float:
        return IntegerOfNumber(member->get<double>());
    case nlohmann::json::value_t::boolean:
        return member->get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::string:
        return IntegerOfText(member->get_ref<const std::string&>());
    default:
        return 0;
    }
}

int64_t IntegerOfNumber(double number) {
    // In the default rounding mode, halves go to even, so 2.5 gives 2 and 3.5 gives 4. NaN fails
    // both comparisons and so gives 0. The 9.2e18 bounds lie inside the int64 range, so the cast
    // cannot overflow.
    const double rounded = std::nearbyint(number);
    // Out of the 64-bit range (or not a number) there is no integer to keep.
    return rounded >= -9.2e18 && rounded <= 9.2e18 ? static_cast<int64_t>(rounded) : 0;
}

int64_t IntegerOfText(std::string_view text) {
    int64_t number = 0;
    // from_chars accepts a leading '-' but not '+' or spaces. Trailing characters (as in "12a"),
    // overflow and empty text all give 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && end == text.data() + text.size() ? number : 0;
}

int32_t Low32(int64_t value) {
    // Going through uint32_t keeps the value modulo 2^32; for example, 4294967297 gives 1.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::optional<int32_t> DecimalInteger(std::string_view text) {
    int32_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Out-of-range text such as "3000000000" sets result_out_of_range and so gives nullopt.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace tarn
