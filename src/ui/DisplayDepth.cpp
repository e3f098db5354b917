#include "ui/DisplayDepth.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarn {
namespace {
bool gDisplayIs32Bit = false;
}

bool DisplayIs32Bit() {
    return gDisplayIs32Bit;
}
void SetDisplayIs32Bit(bool value) {
    gDisplayIs32Bit = value;
}

bool ProbeDisplayIs32Bit() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() >= 24;
}

} // namespace tarn
