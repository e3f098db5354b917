/*
 * Shows a skin picture in a label that paints it itself. ApplySkinProperty decodes the Picture
 * property into a pixmap. For GIF data with more than one frame, it also starts a movie over a
 * copy of the bytes held in the object. paintEvent draws the movie's current frame or the still
 * pixmap, sized and placed by the Stretch, Proportional and Center switches.
 */
#include "ui/controls/Image.h"

#include "ui/SkinValues.h"

#include <QBuffer>
#include <QMovie>
#include <QPainter>

namespace tarn {

TuImage::TuImage(QWidget* parent) : QLabel(parent), TSkinControl(this) {
    setAttribute(Qt::WA_TranslucentBackground);
    MakeWindowDraggable(this);
}

bool TuImage::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (IsPictureProperty(name, "Picture")) {
        auto image = SkinImage(value);
        if (!image || !FPicture.loadFromData(image->Bytes, image->Format))
            return false;
        // Only an animation needs its file after decoding.
        FPictureBytes = image->Bytes.startsWith("GIF") ? image->Bytes : QByteArray();
        if (!FPictureBytes.isEmpty()) {
            // The buffer reads FPictureBytes in place, so that member has to stay unchanged while
            // the movie runs; the buffer and the movie are both children of this widget.
            auto* buffer = new QBuffer(&FPictureBytes, this);
            FMovie = new QMovie(buffer, QByteArray(), this);
            // A still GIF reports one frame (or none if it cannot be read), so its movie is
            // dropped and it is drawn from FPicture like any other picture.
            if (FMovie->frameCount() > 1) {
                // Each new frame repaints the widget; paintEvent fetches the current frame itself.
                connect(FMovie, &QMovie::frameChanged, this, [this] { update(); });
                FMovie->start();
            } else {
                delete FMovie;
                FMovie = nullptr;
            }
        }
        update();
        return true;
    }
    const std::pair<const char*, bool*> switches[] = {
        {"Stretch", &FStretch}, {"Center", &FCenter}, {"Proportional", &FProportional}};
    // A switch is set only when the value reads as a bool; any other value leaves the loop and
    // goes on to the base class.
    for (auto [switchName, field] : switches) {
        if (name == switchName && value.AsBool()) {
            *field = *value.AsBool();
            return true;
        }
    }
    if (name == "Transparent" || name == "AutoSize")
        return value.AsBool().has_value();
    return TSkinControl::ApplySkinProperty(name, value);
}

void TuImage::paintEvent(QPaintEvent*) {
    // Example: a 400x300 frame in a 200x200 widget with Proportional but not Stretch is scaled to
    // 200x150. With neither switch it stays 400x300 and is clipped.
    const QPixmap frame = FMovie ? FMovie->currentPixmap() : FPicture;
    if (frame.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = frame.size();
    if (FStretch)
        size =
            FProportional ? frame.size().scaled(this->size(), Qt::KeepAspectRatio) : this->size();
    else if (FProportional && (size.width() > width() || size.height() > height()))
        size = frame.size().scaled(this->size(), Qt::KeepAspectRatio);
    QPoint at(0, 0);
    // Centring uses the final size, so an oversized frame gets a negative offset: 400 wide in 200
    // gives -100, and its middle shows.
    if (FCenter)
        at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawPixmap(QRect(at, size), frame);
}

} // namespace tarn
