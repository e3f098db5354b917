#pragma once

#include "ui/SkinControl.h"
#include "ui/SkinPicture.h"

#include <QAbstractButton>
#include <QPixmap>
#include <functional>

namespace tarn {

class IuApplication;

// An image button with a picture per state: normal, mouse over, pressed, disabled. One C++
// class serves the plain button classes; the registered class name decides what a click asks
// of the application object.
class TuImageButton : public QAbstractButton, public TSkinControl {
public:
    explicit TuImageButton(QWidget* parent = nullptr);

    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    const QPixmap& Picture() const { return FPicture.Pixmap(); }

    // What a click asks, handed over by the window that shows the button; without one a click
    // does only the button's own part.
    IuApplication* Application = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // What the click does after the button's own handling (by registered class name).
    virtual void SkinClick();
    virtual const QPixmap& CurrentPicture() const;

    // Each decoded when its state is first shown.
    TSkinPicture FPicture, FPictureHot, FPictureDown, FPictureDisabled;
    bool FHovered = false;
};

// Opens its URL; its kind only decides which address the application object remembers.
class TuURLButton : public TuImageButton {
public:
    enum class TuURLKind { ukCustom, ukHomePage, ukPayPage, ukContactPage };

    using TuImageButton::TuImageButton;
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    QString URL;
    TuURLKind URLKind = TuURLKind::ukCustom;

protected:
    void SkinClick() override;
};

// A two-state image button: Picture while checked, PictureDisabled while not.
class TCheckImageButton : public TuImageButton {
public:
    explicit TCheckImageButton(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    bool Check = false;

protected:
    void SkinClick() override;
    const QPixmap& CurrentPicture() const override;
};

} // namespace tarn
