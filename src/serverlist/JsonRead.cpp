#include "serverlist/JsonRead.h"

#include <charconv>
#include <cmath>

namespace tarn {

namespace {

// Whether a container opens inside kMaxJsonDepth others. Brackets inside strings do not count;
// text that is not JSON fails the parse that follows anyway.
bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (depth >= kMaxJsonDepth)
                return true;
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<nlohmann::json> ParseJsonDocument(std::string_view text) {
    // Turning a member back into text and comparing values recurse once per level, so a
    // document nested past any real list is refused before it is built. The check is a scan of
    // its own: the parser's filtering callback rescans every array at each object's end, which
    // made a long server list quadratic.
    if (NestsTooDeep(text))
        return std::nullopt;
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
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
        return static_cast<int64_t>(member->get<uint64_t>());
    case nlohmann::json::value_t::number_float: {
        const double rounded = std::nearbyint(member->get<double>());
        // Out of the 64-bit range (or not a number) there is no integer to keep.
        return rounded >= -9.2e18 && rounded <= 9.2e18 ? static_cast<int64_t>(rounded) : 0;
    }
    case nlohmann::json::value_t::boolean:
        return member->get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::string: {
        const std::string& text = member->get_ref<const std::string&>();
        int64_t number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        return ec == std::errc() && end == text.data() + text.size() ? number : 0;
    }
    default:
        return 0;
    }
}

int32_t Low32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::optional<int32_t> DecimalInteger(std::string_view text) {
    int32_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace tarn
