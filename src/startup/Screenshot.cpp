#include "startup/Screenshot.h"

#include "log/LogText.h"
#include "ui/MainForm.h"
#include "ui/SplashForm.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace tarn {
namespace {
constexpr int kSettleMs = 1500; // the start-up pass and the notice page have arrived by then
}

void ScheduleScreenshotWhenAsked(TSplashForm& splash, TMainForm& mainForm) {
    const QString path = qEnvironmentVariable("TARN_SCREENSHOT");
    if (path.isEmpty())
        return;
    QTimer::singleShot(kSettleMs, &mainForm, [&splash, &mainForm, path] {
        QImage image(mainForm.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, splash.Layer());
        mainForm.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        const bool saved = image.save(path);
        LogFormat("screenshot %s: %s", path.toStdString().c_str(), saved ? "saved" : "failed");
        QApplication::quit();
    });
}

} // namespace tarn
