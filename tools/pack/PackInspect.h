#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarn {

// Decodes a branded launcher: every record field, the trailer, whether it is signed and D.
// nullopt, with the reason, when it carries no readable record.
std::optional<nlohmann::ordered_json> PackInspect(const std::string& path, std::string& why);

} // namespace tarn
