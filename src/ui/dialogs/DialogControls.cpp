/*
 * Helpers the account dialogs build their controls with: each makes a child of the given parent at
 * an absolute position, named as the handlers know it. MaskWithAsterisks swaps in a proxy style
 * that forces the password echo character.
 */
#include "ui/dialogs/DialogControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

namespace tarn {
namespace {

class TAsteriskPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Returning the character code overrides whatever echo character the platform style would
        // draw; every other hint goes to the underlying style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QFont DialogFont() {
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei")});
    return font;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, const QPoint& at) {
    auto* label = new QLabel(caption, parent);
    label->move(at);
    // Sizes the label to its text, since only its top-left corner is given.
    label->adjustSize();
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

void MaskWithAsterisks(QLineEdit& edit) {
    auto* style = new TAsteriskPasswordStyle();
    // Parented to the edit so the style is deleted with it, because QWidget::setStyle does not
    // take ownership.
    style->setParent(&edit);
    edit.setStyle(style);
    edit.setEchoMode(QLineEdit::Password);
}

} // namespace tarn
