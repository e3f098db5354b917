#pragma once

#include <string>

namespace tarn {

// The device name of the primary display ("\\.\DISPLAY1"), the last one marked primary when
// several are; empty when none is, which the display calls take as the current display
// (Windows only).
std::wstring PrimaryDisplayDevice();

} // namespace tarn
