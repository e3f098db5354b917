/*
 * POSIX versions of the start-up checks: neither applies, the depth correction reports nothing,
 * and the firewall call returns its reason.
 */
#include "platform/SystemChecks.h"

namespace tarn {

bool ColourDepthCorrectionApplies() {
    return false;
}

std::optional<long> CorrectColourDepth() {
    return std::nullopt;
}

bool FirewallExceptionApplies() {
    return false;
}

std::string AddFirewallException(const std::string&, const std::string&) {
    return "no per-program firewall list on this system";
}

} // namespace tarn
