#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace tarn {

class TuClientApp;

// The Tag the main window gives the skin images that this layer draws instead of itself.
inline constexpr int kSplashImageTag = 9999;

class TMainForm;

// The application's main window in the framework's sense: it carries the operator's title and
// the taskbar button, and closing it ends the launcher. It is the background layer exactly
// behind the skinned main window and draws the skin's marked images with their alpha; the two
// windows always share one rectangle. Its timer hands the application its watch of the started
// game clients and of a deferred server probe, and shows the launcher again when told.
class TSplashForm : public QWidget {
public:
    explicit TSplashForm(TuClientApp& app, QWidget* parent = nullptr);

    void SetMainForm(TMainForm* mainForm) { FMainForm = mainForm; }

    // Moves the main window onto this one and brings it to the front.
    void AlginMainForm();
    // Redraws the layer from the main window's marked images.
    void UpdateForm();
    // Brings every launcher window to the front (another copy asked for it, or the
    // application became active).
    void ActivateMainWindows();
    void TimerTimer();

    QTimer* Timer;
    const QPixmap& Layer() const { return FLayer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    TuClientApp& FApp;
    TMainForm* FMainForm = nullptr;
    QPixmap FLayer;
};

} // namespace tarn
