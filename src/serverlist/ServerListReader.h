#pragma once

#include "serverlist/Srvlist.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace tarn {

// What one reading of a server-list text yields, before the entries are put into groups.
struct TServerListText {
    std::vector<TServerGroupItem> FGroups;  // in document order, still without entries
    std::vector<TServerItem_JSON> FEntries; // in document order, those in state 5 left out
    // Every other top-level member (the page texts, "srvRoot", "custom", the update members);
    // an empty object when the document is not an object.
    nlohmann::json FMembers = nlohmann::json::object();
};

// Reads a server-list text in one pass: the entries are taken straight from the parsed text,
// and only the small top-level members become nlohmann::json. nullopt when the text is not JSON
// or nests deeper than kMaxJsonDepth. Accepts exactly what ParseJsonDocument accepts and reads
// every member by the rules of JsonText and JsonInteger.
std::optional<TServerListText> ReadServerListText(std::string_view text);

} // namespace tarn
