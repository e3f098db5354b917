/*
 * The non-Windows reader answers nullopt, whatever path and name it is given.
 */
#include "platform/VersionResource.h"

namespace tarn {

std::optional<std::string> SystemVersionString(const std::string&, std::string_view) {
    return std::nullopt;
}

} // namespace tarn
