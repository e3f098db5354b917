#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tarn {

// How deep objects and arrays of a document from a service may nest; real documents use a few
// levels.
inline constexpr int kMaxJsonDepth = 64;

// Whether a container opens inside kMaxJsonDepth others. Brackets inside strings do not count;
// text that is not JSON fails the parse that follows anyway.
inline bool NestsTooDeep(std::string_view text) {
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

// A parsed document, or nullopt when the text is not JSON or nests deeper than kMaxJsonDepth.
// Turning a member back into text and comparing values recurse once per level, so a document
// nested past any real one is refused before it is built. The depth is checked by a scan of its
// own: the parser's filtering callback rescans every array at each object's end, which makes a
// long list quadratic. TJson is nlohmann::json or nlohmann::ordered_json.
template <typename TJson> std::optional<TJson> ParseBoundedJson(std::string_view text) {
    if (NestsTooDeep(text))
        return std::nullopt;
    TJson document = TJson::parse(text, nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

} // namespace tarn
