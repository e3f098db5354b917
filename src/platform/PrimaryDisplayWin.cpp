/*
 * Walks the display devices by index until enumeration reports none left, keeping the name of the
 * last device flagged primary; empty if none is.
 */
#include "platform/PrimaryDisplay.h"

#include <windows.h>

namespace tarn {

std::wstring PrimaryDisplayDevice() {
    std::wstring primary;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)
            primary = device.DeviceName;
        device.cb = sizeof device;
    }
    return primary;
}

} // namespace tarn
