#pragma once

namespace tarn {

// Whether the display shows true colour, where the splash layer can draw the skin's images
// with their alpha behind the main window. Decided once when the skin is loaded.
bool DisplayIs32Bit();
void SetDisplayIs32Bit(bool value);
// Reads the primary screen: 24 bits of colour and more count, as X11 reports true-colour
// displays with a depth of 24.
bool ProbeDisplayIs32Bit();

} // namespace tarn
