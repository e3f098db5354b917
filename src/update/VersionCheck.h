#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The version a fetched version file publishes: its "version" member when the text is a JSON
// object whose member is a non-empty text (or a number, as the launcher writes for the
// first-aid kit). nullopt for anything else, such as a captive portal's page served in its
// place, which must neither be saved nor taken as an answer.
std::optional<std::string> PublishedVersion(std::string_view text);

// The "version" member of a version file's JSON text, a number read as its decimal text; empty
// when the text is not a JSON object or has no such member.
std::string VersionMember(std::string_view text);

} // namespace tarn
