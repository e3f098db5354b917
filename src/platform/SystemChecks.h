#pragma once

#include <optional>
#include <string>

namespace tarn {

// The start-up forces a 32-bit colour display where the system lets a program set it; X and
// Wayland leave the depth to the desktop, so on POSIX systems there is nothing to correct.
bool ColourDepthCorrectionApplies();

// Switches the primary display to 32 bits per pixel (for this session, not stored) when it
// shows another depth. The system's result code when the switch failed; nullopt when the depth
// was right, could not be read, or was corrected.
std::optional<long> CorrectColourDepth();

// The start-up registers the launcher as a firewall exception where the system keeps a
// per-program list; POSIX systems have no such list.
bool FirewallExceptionApplies();

// Allows the program through the firewall under the rule name, replacing an older rule of that
// name. Empty on success, else what failed (the caller logs it and goes on: without the rule
// the system merely asks the player).
std::string AddFirewallException(const std::string& ruleName, const std::string& exePath);

} // namespace tarn
