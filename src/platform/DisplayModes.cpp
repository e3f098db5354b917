#include "platform/DisplayModes.h"

#if TARN_HAVE_XRANDR
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <cmath>
#endif

namespace tarn {

#if TARN_HAVE_XRANDR
namespace {

// X keeps one depth per screen; the bits a pixel takes in memory come from its pixmap format
// (depth 24 is stored in 32 bits).
int BitsPerPixel(Display* display) {
    const int depth = DefaultDepth(display, DefaultScreen(display));
    int bits = depth;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i) {
            if (formats[i].depth == depth)
                bits = formats[i].bits_per_pixel;
        }
        XFree(formats);
    }
    return bits;
}

// The primary output, or the first connected one when none is marked primary.
RROutput CurrentOutput(Display* display, Window root, XRRScreenResources* resources) {
    if (RROutput primary = XRRGetOutputPrimary(display, root); primary != None)
        return primary;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        const bool connected = info && info->connection == RR_Connected;
        if (info)
            XRRFreeOutputInfo(info);
        if (connected)
            return resources->outputs[i];
    }
    return None;
}

std::vector<TDisplayMode> OutputModes(Display* display, XRRScreenResources* resources,
                                      RROutput output) {
    std::vector<TDisplayMode> modes;
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (!info)
        return modes;
    const int bits = BitsPerPixel(display);
    for (int i = 0; i < info->nmode; ++i) {
        for (int j = 0; j < resources->nmode; ++j) {
            const XRRModeInfo& mode = resources->modes[j];
            if (mode.id != info->modes[i])
                continue;
            const double dotsPerFrame = double(mode.hTotal) * double(mode.vTotal);
            const int refresh =
                dotsPerFrame > 0 ? int(std::lround(double(mode.dotClock) / dotsPerFrame)) : 0;
            modes.push_back({int(mode.width), int(mode.height), bits, refresh});
        }
    }
    XRRFreeOutputInfo(info);
    return modes;
}

// Asking a server without RandR 1.3 for its primary output is a protocol error, which Xlib's
// default handler answers by ending the process; so the version is checked first.
bool HasRandR13(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 3));
}

} // namespace
#endif

std::vector<TDisplayMode> EnumerateDisplayModes() {
    std::vector<TDisplayMode> modes;
#if TARN_HAVE_XRANDR
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return modes;
    if (HasRandR13(display)) {
        const Window root = DefaultRootWindow(display);
        if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
            if (RROutput output = CurrentOutput(display, root, resources); output != None)
                modes = OutputModes(display, resources, output);
            XRRFreeScreenResources(resources);
        }
    }
    XCloseDisplay(display);
#endif
    return modes;
}

} // namespace tarn
