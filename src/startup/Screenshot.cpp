#include "startup/Screenshot.h"

#include "app/ClientApp.h"
#include "log/LogText.h"
#include "ui/MainForm.h"
#include "ui/SplashForm.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace tarn {
namespace {

// A pass that never shows a status must not hold the launcher open.
constexpr int kLatestMs = 1500;
constexpr int kListWatchMs = 20;

bool StampModified(const QString& path, const QDateTime& at) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.setFileTime(at, QFileDevice::FileModificationTime);
}

// Draws the windows once they have been painted, the start-up pass has shown a status and the
// server list is in the tree (what a player sees once the launcher is ready), and ends the
// launcher when the pass is over.
class TScreenshotTrigger : public QObject {
public:
    TScreenshotTrigger(TSplashForm& splash, TMainForm& mainForm, QString path, bool firstFrame)
        : QObject(&mainForm), FSplash(splash), FMainForm(mainForm), FPath(std::move(path)),
          FFirstFrame(firstFrame) {
        splash.installEventFilter(this);
        mainForm.installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { Draw(); });
        // The server list arrives beside the pass, and nothing announces it; look for it.
        auto* listWatch = new QTimer(this);
        connect(listWatch, &QTimer::timeout, this, [this] { DrawWhenReady(); });
        listWatch->start(kListWatchMs);
    }

    void StatusShown() {
        FStatusShown = true;
        DrawWhenReady();
    }

    // The pass's worker must be done before the launcher ends: it hands its steps to this
    // thread and would wait for them forever.
    void PassFinished() {
        FPassFinished = true;
        StatusShown();
        QuitWhenDone();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FPainted) {
            FPainted = true;
            DrawWhenReady();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void DrawWhenReady() {
        // The status arrives by a queued call; drawing on the next turn lets its label settle.
        if (FPainted && (FFirstFrame || (FStatusShown && ListShown())))
            QTimer::singleShot(0, this, [this] { Draw(); });
    }

    void Draw() {
        if (FDrawn)
            return;
        FDrawn = true;
        QImage image(FMainForm.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, FSplash.Layer());
        FMainForm.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        const QDateTime drawnAt = QDateTime::currentDateTimeUtc();
        bool saved = image.save(FPath);
        // A first-frame shot times start-up: its file carries the moment the frame was drawn,
        // so the time spent compressing the picture does not count.
        if (saved && FFirstFrame)
            saved = StampModified(FPath, drawnAt);
        LogFormat("screenshot %s: %s", FPath.toStdString().c_str(), saved ? "saved" : "failed");
        QuitWhenDone();
    }

    bool ListShown() const {
        return !FMainForm.HasServerTree() || FMainForm.SelectedServerNode().has_value();
    }

    void QuitWhenDone() {
        if (FDrawn && FPassFinished)
            QApplication::quit();
    }

    TSplashForm& FSplash;
    TMainForm& FMainForm;
    const QString FPath;
    const bool FFirstFrame;
    bool FPainted = false;
    bool FStatusShown = false;
    bool FDrawn = false;
    bool FPassFinished = false;
};

} // namespace

void ScheduleScreenshotWhenAsked(TuClientApp& app, TSplashForm& splash, TMainForm& mainForm) {
    const QString path = qEnvironmentVariable("TARN_SCREENSHOT");
    if (path.isEmpty())
        return;
    const bool firstFrame = qEnvironmentVariable("TARN_SCREENSHOT_AT") == "first-frame";
    auto* trigger = new TScreenshotTrigger(splash, mainForm, path, firstFrame);
    QObject::connect(&app, &TuClientApp::StatusShown, trigger,
                     [trigger] { trigger->StatusShown(); });
    QObject::connect(&app, &TuClientApp::StartupPassFinished, trigger,
                     [trigger] { trigger->PassFinished(); });
}

} // namespace tarn
