/*
 * Maps field names to functions that read their values from a TFieldSource, and appends name=value
 * entries in the order the caller lists the names. Values come from the executable record, the
 * chosen server id, the machine environment, the session, or constants. The dictionary is built
 * once, but values are read at each call, so they reflect the source when the request is built.
 */
#include "account/RequestFields.h"

#include <map>

namespace tarn {
namespace {

using TValueOf = std::string (*)(const TFieldSource&);

const std::map<std::string_view, TValueOf>& Dictionary() {
    // A function-local static is initialised once, thread-safely, on first use. Its string_view
    // keys point at string literals, which live for the whole program.
    static const std::map<std::string_view, TValueOf> dictionary = {
        {"platform", [](const TFieldSource& s) { return s.Record.sPlatform; }},
        {"cpgameid", [](const TFieldSource& s) { return s.Record.sCpGameId; }},
        {"subject", [](const TFieldSource& s) { return s.Record.sSubject; }},
        {"game_id", [](const TFieldSource& s) { return s.Record.sGameId; }},
        {"agent_id", [](const TFieldSource& s) { return s.Record.sAgentId; }},
        {"place_id", [](const TFieldSource& s) { return s.Record.sPlaceId; }},
        {"promote_id", [](const TFieldSource& s) { return s.Record.sPromoteId; }},
        {"game_name", [](const TFieldSource& s) { return s.Record.sAppName; }},
        {"sdk_app_id", [](const TFieldSource& s) { return s.Record.sdkAppid; }},
        {"sdk_app_key", [](const TFieldSource& s) { return s.Record.sdkAppkey; }},
        {"sdk_channel", [](const TFieldSource& s) { return s.Record.sdkChannel; }},
        {"server_id", [](const TFieldSource& s) { return std::to_string(s.ServerId); }},
        {"width", [](const TFieldSource& s) { return std::to_string(s.Environment.width); }},
        {"height", [](const TFieldSource& s) { return std::to_string(s.Environment.height); }},
        {"os", [](const TFieldSource& s) { return s.Environment.os; }},
        {"device_id", [](const TFieldSource& s) { return s.Environment.device_id; }},
        {"model", [](const TFieldSource&) { return std::string("pc"); }},
        {"sdk_ver", [](const TFieldSource&) { return std::string("1.0.0"); }},
        {"app_ver", [](const TFieldSource&) { return std::string("23.7.21.0"); }},
        {"yx_extend", [](const TFieldSource& s) { return s.Session.yx_extend; }},
        {"domain", [](const TFieldSource& s) { return s.Session.domain; }},
        {"alliance", [](const TFieldSource& s) { return s.Session.alliance; }},
        {"promotion_id", [](const TFieldSource& s) { return s.Session.promotion_id; }},
        {"promotion_type", [](const TFieldSource& s) { return s.Session.promotion_type; }},
    };
    return dictionary;
}

} // namespace

std::string Field(const TFieldSource& source, std::string_view name) {
    const auto found = Dictionary().find(name);
    // An unknown name yields "name=", so a misspelt name shows up as an empty value rather than an
    // error.
    return std::string(name) + "=" + (found == Dictionary().end() ? "" : found->second(source));
}

void AddFields(TEntryList& list, const TFieldSource& source,
               std::initializer_list<std::string_view> names) {
    // A name listed twice is appended twice; nothing here removes duplicates.
    for (std::string_view name : names)
        list.push_back(Field(source, name));
}

// This order becomes the member order inside ext's JSON, because EncodeExtension keeps insertion
// order.
void AddCommonBlock(TEntryList& list, const TFieldSource& source) {
    AddFields(list, source,
              {"sdk_app_id", "sdk_app_key", "sdk_channel", "width", "height", "os", "device_id",
               "model", "sdk_ver", "app_ver", "domain", "alliance", "promotion_id",
               "promotion_type"});
}

} // namespace tarn
