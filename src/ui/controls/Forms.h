#pragma once

#include "ui/SkinControl.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <vector>

namespace tarn {

struct TEmbeddedFileItem {
    QString FFileName;
    QString FPath;
    bool FZLib = false;
    bool FReplace = false;
};

// A skinnable window: carries the skin's embedded-file list (kept, not acted on), reports
// every move, and can be dragged by its background.
class TuCustomForm : public QWidget, public TSkinControl {
public:
    explicit TuCustomForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    std::vector<TEmbeddedFileItem> FEmbeddedFiles;
    std::function<void(TuCustomForm*)> FWindowPosChanged;

protected:
    void moveEvent(QMoveEvent* event) override;
};

// The skinned main window's base: colour, the transparent colour (pixels of that colour are
// see-through) and alpha blending.
class TuForm : public TuCustomForm {
public:
    explicit TuForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    bool TransparentColor() const { return FTransparentColor; }
    // The window paints nothing where its colour is the transparent colour.
    bool BackgroundSeeThrough() const;

protected:
    void paintEvent(QPaintEvent* event) override;

    QColor FColor{240, 240, 240}; // clBtnFace
    bool FTransparentColor = false;
    QColor FTransparentColorValue{240, 240, 240};
    bool FAlphaBlend = false;
    int FAlphaBlendValue = 255;
};

} // namespace tarn
