#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tarn {

// How deep objects and arrays of a document from a service may nest; real documents use a few
// levels.
inline constexpr int kMaxJsonDepth = 64;

// A parsed document, or nullopt when the text is not JSON or nests deeper than kMaxJsonDepth.
// Turning a member back into text and comparing values recurse once per level, so a document
// nested past any real one is refused before it is built; what lies deeper is discarded as it
// is parsed. TJson is nlohmann::json or nlohmann::ordered_json.
template <typename TJson> std::optional<TJson> ParseBoundedJson(std::string_view text) {
    bool tooDeep = false;
    const typename TJson::parser_callback_t limitDepth =
        [&tooDeep](int depth, typename TJson::parse_event_t event, TJson&) {
            if ((event == TJson::parse_event_t::object_start ||
                 event == TJson::parse_event_t::array_start) &&
                depth >= kMaxJsonDepth)
                tooDeep = true;
            return !tooDeep;
        };
    TJson document = TJson::parse(text, limitDepth, false);
    if (document.is_discarded() || tooDeep)
        return std::nullopt;
    return document;
}

} // namespace tarn
