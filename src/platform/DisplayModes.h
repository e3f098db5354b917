#pragma once

#include <vector>

namespace tarn {

struct TDisplayMode {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    int Refresh = 0; // Hz, rounded; 0 when the display does not tell

    bool operator==(const TDisplayMode&) const = default;
};

// The modes that the current display (the primary monitor) offers, in the order the display
// lists them; duplicates of a size with other depths or rates are kept. Empty when no display
// is reachable (a headless or offscreen run) or the display cannot list its modes.
std::vector<TDisplayMode> EnumerateDisplayModes();

} // namespace tarn
