#pragma once

#include "ui/SkinControl.h"

#include <QByteArray>
#include <QLabel>
#include <QPixmap>

class QMovie;

namespace tarn {

// A picture on the skin; an animated GIF plays once loaded. Pressing on it moves the window.
class TuImage : public QLabel, public TSkinControl {
public:
    explicit TuImage(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    bool HasPicture() const { return !FPicture.isNull(); }
    // The picture with its alpha, as the splash layer draws it.
    const QPixmap& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    QByteArray FPictureBytes;
    QMovie* FMovie = nullptr;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
};

} // namespace tarn
