/*
 * Runs the frameless background window that sits behind the skinned main window. Its show, hide
 * and move events carry the main window along and realign it. UpdateForm redraws the main window's
 * tagged images into a layer pixmap, which paintEvent draws. A one-second timer asks the
 * application whether to show the window. Until SetMainForm is called, every method leaves the
 * main window alone.
 */
#include "ui/SplashForm.h"

#include "app/ClientApp.h"
#include "ui/DisplayDepth.h"
#include "ui/MainForm.h"
#include "ui/controls/Image.h"
#include "ui/controls/TreeView.h"

#include <QGuiApplication>
#include <QPainter>

namespace tarn {
namespace {
constexpr int kTimerMs = 1000;
} // namespace

TSplashForm::TSplashForm(TuClientApp& app, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), FApp(app) {
    setObjectName(QStringLiteral("TSplashForm_Login_Tarnwick"));
    // The parts of the layer left undrawn stay see-through, so only the images and their alpha
    // show.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(714, 344);
    setWindowTitle(FApp.GetTitle());
    Timer = new QTimer(this);
    Timer->setInterval(kTimerMs);
    connect(Timer, &QTimer::timeout, this, &TSplashForm::TimerTimer);
    Timer->start();
    // Whenever the application becomes active, the launcher windows are brought to the front.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            ActivateMainWindows();
    });
}

void TSplashForm::AlginMainForm() {
    // Nothing is moved or raised until the main window's skin is loaded.
    if (!FMainForm || !FMainForm->SkinLoaded)
        return;
    if (FMainForm->pos() != pos())
        FMainForm->move(pos());
    FMainForm->RaiseWithDialogs();
}

void TSplashForm::ActivateMainWindows() {
    AlginMainForm();
    // This raises a visible main window even when the skin is not loaded yet, a case AlginMainForm
    // skips.
    if (FMainForm && FMainForm->isVisible())
        FMainForm->RaiseWithDialogs();
}

void TSplashForm::UpdateForm() {
    if (!DisplayIs32Bit() || !FMainForm)
        return;
    QPixmap layer(size());
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    for (QWidget* component : FMainForm->Components()) {
        auto* image = dynamic_cast<TuImage*>(component);
        // pos() is in the image parent's coordinates. Since both windows share one rectangle, an
        // image placed directly on the main window lands on the same spot in the layer.
        if (image && SkinTag(image) == kSplashImageTag && image->HasPicture())
            painter.drawPixmap(image->pos(), image->Picture());
    }
    painter.end();
    FLayer = layer;
    // Without alpha this window would show black around the main window's shape; it takes
    // the same shape and stays hidden behind it.
    if (!TranslucencyAvailable())
        setMask(FMainForm->mask());
    update();
}

void TSplashForm::TimerTimer() {
    // The window is only ever shown here, never hidden.
    if (FApp.WatchTimerTick())
        show();
}

void TSplashForm::paintEvent(QPaintEvent*) {
    if (!FLayer.isNull())
        QPainter(this).drawPixmap(0, 0, FLayer);
}

void TSplashForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FMainForm)
        FMainForm->show();
    AlginMainForm();
}

void TSplashForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (FMainForm)
        FMainForm->hide();
    AlginMainForm();
}

void TSplashForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    AlginMainForm();
}

} // namespace tarn
