#pragma once

#include "ui/SkinControl.h"

#include <QComboBox>
#include <QPixmap>

namespace tarn {

// A skinned drop-down list (servers or resolutions).
class TuServerCombobox : public QComboBox, public TSkinControl {
public:
    explicit TuServerCombobox(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

protected:
    bool FFlat = false; // Ctl3D off: drawn with a thin frame and the class's own drop picture
};

// The resolution list: its flat look draws a one-pixel frame and its own drop picture.
class TuResolutionCombobox : public TuServerCombobox {
public:
    explicit TuResolutionCombobox(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FButtonPicture;
};

} // namespace tarn
