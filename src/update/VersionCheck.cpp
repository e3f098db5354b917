/*
 * Reads the "version" member of a version file's JSON text in two ways. VersionMember turns a
 * string, number or boolean into text and anything else into empty. PublishedVersion accepts only
 * a number or a non-empty string and returns nullopt for everything else.
 */
#include "update/VersionCheck.h"

#include <nlohmann/json.hpp>

namespace tarn {

std::string VersionMember(std::string_view text) {
    // With exceptions off, text that is not valid JSON parses to a discarded value, which
    // is_object rejects, so no exception escapes.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("version"))
        return {};
    const nlohmann::json& version = document.at("version");
    if (version.is_string())
        return version.get<std::string>();
    if (version.is_number() || version.is_boolean())
        return version.dump();
    return {};
}

std::optional<std::string> PublishedVersion(std::string_view text) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("version"))
        return std::nullopt;
    const nlohmann::json& version = document.at("version");
    if (version.is_number())
        return version.dump();
    if (!version.is_string() || version.get<std::string>().empty())
        return std::nullopt;
    return version.get<std::string>();
}

} // namespace tarn
