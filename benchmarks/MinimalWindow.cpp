// The yardstick for start-up time and idle memory: a Qt Widgets program that shows one label.
// With TARN_SCREENSHOT naming a PNG file it draws itself into it once painted, sets the file's
// modification time to the moment it drew and ends, as the launcher does with
// TARN_SCREENSHOT_AT=first-frame, so both are timed to the same point.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

class TFirstPaintLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* e) override {
        const bool handled = QLabel::event(e);
        if (e->type() == QEvent::Paint && !FPainted) {
            FPainted = true;
            const QString path = qEnvironmentVariable("TARN_SCREENSHOT");
            if (!path.isEmpty())
                QTimer::singleShot(0, this, [this, path] {
                    const QPixmap frame = grab();
                    const QDateTime drawnAt = QDateTime::currentDateTimeUtc();
                    frame.save(path);
                    QFile file(path);
                    if (file.open(QIODevice::Append))
                        file.setFileTime(drawnAt, QFileDevice::FileModificationTime);
                    QApplication::quit();
                });
        }
        return handled;
    }

private:
    bool FPainted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TFirstPaintLabel label("Hello");
    label.resize(320, 200);
    label.show();
    return QApplication::exec();
}
