// The yardstick for start-up time and idle memory: a Qt Widgets program that shows one label.
// With TARN_SCREENSHOT naming a PNG file it draws itself into it once painted and ends, as the
// launcher does, so both are timed to the same point.
#include <QApplication>
#include <QEvent>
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
                    grab().save(path);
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
