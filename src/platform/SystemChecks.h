#pragma once

namespace tarn {

// The start-up forces a 32-bit colour display where the system lets a program set it; X and
// Wayland leave the depth to the desktop, so on POSIX systems there is nothing to correct.
bool ColourDepthCorrectionApplies();

// The start-up registers the launcher as a firewall exception where the system keeps a
// per-program list; POSIX systems have no such list.
bool FirewallExceptionApplies();

} // namespace tarn
