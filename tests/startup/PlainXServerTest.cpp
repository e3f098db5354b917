// The launcher on an X server without a compositing manager, as remote desktops, minimal window
// managers and kiosks run: a real Xvfb, a real branded launcher, the screen read back through X.

#include "startup/LauncherProcesses.h"

#include <QColor>
#include <QImage>
#include <QStandardPaths>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarn {
namespace {

using test::LauncherProcesses;

constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr QRgb kRootColour = 0xFFFFFF; // Xvfb's root window with -wr

// A background picture whose pixels are either opaque or fully transparent: an ellipse of
// colours that differ from pixel to pixel, nothing around it.
QImage ShapedBackground() {
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = (x + 0.5 - kWidth / 2.0) / (kWidth / 2.0);
            const double dy = (y + 0.5 - kHeight / 2.0) / (kHeight / 2.0);
            picture.setPixel(x, y, dx * dx + dy * dy <= 1 ? qRgba(x, y + 60, 200 - y, 255) : 0);
        }
    return picture;
}

// A virtual X server with a white root window and no compositing manager.
class TPlainXServer {
public:
    TPlainXServer() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        // The display number arrives on standard output once the server takes clients.
        FServer.start(
            xvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-wr"});
        QByteArray number;
        while (!number.contains('\n') && FServer.waitForReadyRead(10000))
            number += FServer.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        FName = ":" + QString::fromLatin1(number.trimmed());
        FDisplay = XOpenDisplay(FName.toLatin1().constData());
    }
    ~TPlainXServer() {
        if (FDisplay)
            XCloseDisplay(FDisplay);
        FServer.terminate();
        FServer.waitForFinished(5000);
    }

    bool Running() const { return FDisplay != nullptr; }
    const QString& Name() const { return FName; }

    // The top-left corner of the topmost shown window of the size; nullopt when there is none.
    std::optional<QPoint> WindowOfSize(int width, int height) const {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<QPoint> found;
        if (!XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(FDisplay, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.width == width &&
                attributes.height == height)
                found = QPoint(attributes.x, attributes.y);
        }
        XFree(children);
        return found;
    }

    // What the screen shows in the rectangle.
    QImage Capture(const QRect& area) const {
        QImage shown(area.size(), QImage::Format_RGB32);
        XImage* image = XGetImage(FDisplay, DefaultRootWindow(FDisplay), area.x(), area.y(),
                                  static_cast<unsigned>(area.width()),
                                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
        if (!image)
            return {};
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                shown.setPixel(x, y,
                               qRgb(static_cast<int>((pixel & image->red_mask) >> 16),
                                    static_cast<int>((pixel & image->green_mask) >> 8),
                                    static_cast<int>(pixel & image->blue_mask)));
            }
        XDestroyImage(image);
        return shown;
    }

private:
    QProcess FServer;
    QString FName;
    Display* FDisplay = nullptr;
};

// Pixels where the screen differs from the picture: its opaque pixels must show as they are,
// its transparent ones must show the root window.
int Differences(const QImage& picture, const QImage& shown) {
    int differences = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb expected = qAlpha(picture.pixel(x, y)) ? picture.pixel(x, y) : kRootColour;
            if ((shown.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF))
                ++differences;
        }
    return differences;
}

TEST_F(LauncherProcesses, WithoutCompositingTheSkinIsOpaqueAndCutToItsBackground) {
    TPlainXServer server;
    if (!server.Running())
        GTEST_SKIP() << "no Xvfb to run a plain X server";
    mkdir((FFolder / "run").c_str(), 0700);
    const QImage picture = ShapedBackground();
    ASSERT_TRUE(picture.save(QString::fromStdString(FFolder / "background.png")));
    const std::string skin = FFolder / "skin.json";
    test::WriteFile(skin, R"({"class": "TMainForm", "name": "MainForm", "properties": {
        "ClientWidth": 240, "ClientHeight": 160, "Color": {"ident": "clBtnFace"},
        "TransparentColor": true, "TransparentColorValue": {"ident": "clBtnFace"}},
      "children": [{"class": "TuImage", "name": "imgBackground", "properties": {
        "Left": 0, "Top": 0, "Width": 240, "Height": 160,
        "Picture": {"image": "background.png"}}}]})");

    Start(Brand("PlainX", skin), "cache", server.Name());
    ASSERT_TRUE(WaitForLog("cache", "载入分辨率")) << Log("cache");
    EXPECT_NE(Log("cache").find("no compositing manager"), std::string::npos);

    int differences = kWidth * kHeight;
    (void)QTest::qWaitFor(
        [&] {
            const std::optional<QPoint> at = server.WindowOfSize(kWidth, kHeight);
            if (at)
                differences = Differences(picture, server.Capture(QRect(*at, picture.size())));
            return differences == 0;
        },
        10000);
    EXPECT_EQ(differences, 0);
}

} // namespace
} // namespace tarn
