/*
 * Asks the X server whether any client owns the compositing-manager selection of the default
 * screen. It opens a display connection just for this question and closes it before returning.
 */
#include "platform/Compositing.h"

#if TARN_HAVE_X11
#include <X11/Xlib.h>
#include <string>
#endif

namespace tarn {

bool XCompositingManagerRunning() {
#if TARN_HAVE_X11
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // A compositing manager owns the selection "_NET_WM_CM_S" + the screen number.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    const bool running = atom != None && XGetSelectionOwner(display, atom) != None;
    XCloseDisplay(display);
    return running;
#else
    return false;
#endif
}

} // namespace tarn
