/*
 * Holds two display facts the skin loader decides once: true colour, and whether translucent
 * windows work. Each has a probe that reads the screen or platform, plus a getter and setter on a
 * global flag. The main form sets both flags before any control is bound.
 */
#include "ui/DisplayDepth.h"

#include "platform/Compositing.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarn {
namespace {
// Before the probes run, the display counts as not true colour and translucency as available.
bool gDisplayIs32Bit = false;
bool gTranslucencyAvailable = true;
} // namespace

bool DisplayIs32Bit() {
    return gDisplayIs32Bit;
}
void SetDisplayIs32Bit(bool value) {
    gDisplayIs32Bit = value;
}

bool ProbeDisplayIs32Bit() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen this answers false.
    return screen && screen->depth() >= 24;
}

bool TranslucencyAvailable() {
    return gTranslucencyAvailable;
}
void SetTranslucencyAvailable(bool value) {
    gTranslucencyAvailable = value;
}

bool ProbeTranslucency() {
    // Any platform other than xcb counts as translucent; on X11 a running compositing manager
    // decides.
    return QGuiApplication::platformName() != QLatin1String("xcb") || XCompositingManagerRunning();
}

} // namespace tarn
