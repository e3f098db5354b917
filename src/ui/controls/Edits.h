#pragma once

#include "ui/SkinControl.h"

#include <QLineEdit>

namespace tarn {

// A skinned input with a help text drawn while it is empty and unfocused. The first help text
// set becomes the default that the window shows again when the player leaves the input empty.
class TuEdit : public QLineEdit, public TSkinControl {
public:
    explicit TuEdit(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    void SetHelpText(const QString& text);
    const QString& HelpText() const { return FHelpText; }
    const QString& HelpTextDef() const { return FHelpTextDef; }
    const QFont& HelpTextFont() const { return FHelpTextFont; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    QString FHelpTextDef;
    QString FHelpText;
    QFont FHelpTextFont;
    QColor FHelpTextColour;
};

// The account input; its built-in help text is not a default, so it does not come back.
class TuIDEdit : public TuEdit {
public:
    explicit TuIDEdit(QWidget* parent = nullptr);
};

// The password input: shows "*" for every character.
class TuPWEdit : public TuEdit {
public:
    explicit TuPWEdit(QWidget* parent = nullptr);
};

} // namespace tarn
