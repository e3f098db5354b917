#pragma once

namespace tarn {

// Whether the display shows true colour, where the splash layer can draw the skin's images
// with their alpha behind the main window. Decided once when the skin is loaded.
bool DisplayIs32Bit();
void SetDisplayIs32Bit(bool value);
// Reads the primary screen: 24 bits of colour and more count, as X11 reports true-colour
// displays with a depth of 24.
bool ProbeDisplayIs32Bit();

// Whether windows can show pixels with alpha over what lies behind them: everywhere but on an X
// server without a compositing manager (plain X servers, remote desktops, kiosks), where such
// pixels come out black. Decided once when the skin is loaded.
bool TranslucencyAvailable();
void SetTranslucencyAvailable(bool value);
bool ProbeTranslucency();

} // namespace tarn
