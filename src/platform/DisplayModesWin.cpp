/*
 * Lists the primary display's modes by asking the system for each mode index in turn until it
 * reports no more.
 */
#include "platform/DisplayModes.h"

#include "platform/PrimaryDisplay.h"

#include <windows.h>

namespace tarn {

std::vector<TDisplayMode> EnumerateDisplayModes() {
    std::vector<TDisplayMode> modes;
    const std::wstring device = PrimaryDisplayDevice();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    for (DWORD index = 0;
         EnumDisplaySettingsW(device.empty() ? nullptr : device.c_str(), index, &mode); ++index) {
        // The system says 0 or 1 for "the hardware's default rate".
        const int refresh =
            mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0;
        modes.push_back({static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                         static_cast<int>(mode.dmBitsPerPel), refresh});
    }
    return modes;
}

} // namespace tarn
