#pragma once

#include "ui/SkinControl.h"

#include <QProgressBar>

namespace tarn {

// A flat skinned progress bar (current file or overall); the class name tells them apart.
class TuProgressBar : public QProgressBar, public TSkinControl {
public:
    explicit TuProgressBar(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FBackgroundColor{0x20, 0x20, 0x20};
    QColor FColor{0x2E, 0xA0, 0xF0};
    QColor FBorderColor{0x50, 0x50, 0x50};
    bool FTransparent = false;
};

} // namespace tarn
