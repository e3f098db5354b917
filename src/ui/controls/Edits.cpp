/*
 * Skinned line inputs. TuEdit paints a help text over itself while it is empty and unfocused, and
 * swallows Enter. It also takes help text, text, the help text's font and colour, the maximum
 * length and the border from the skin. TuIDEdit only presets its help text, and TuPWEdit presets
 * it and masks the input.
 */
#include "ui/controls/Edits.h"

#include "ui/SkinValues.h"
#include "ui/dialogs/DialogControls.h"

#include <QKeyEvent>
#include <QPainter>

namespace tarn {

TuEdit::TuEdit(QWidget* parent)
    : QLineEdit(parent), TSkinControl(this), FHelpTextColour(ColourFromTColor(0x00C0C0C0)) {
    // The families are tried in order, ending with a face that covers CJK text.
    FHelpTextFont.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    FHelpTextFont.setPixelSize(12); // 9 points at 96 dpi
    // The input starts without a frame; a BorderStyle other than bsNone turns the frame back on.
    setFrame(false);
}

void TuEdit::SetHelpText(const QString& text) {
    // Only the first non-empty text becomes the default. Later calls change FHelpText alone.
    if (FHelpTextDef.isEmpty())
        FHelpTextDef = text;
    FHelpText = text;
    if (this->text().isEmpty() && text.isEmpty())
        clear();
    update();
}

bool TuEdit::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (name == "HelpText" && value.AsText()) {
        SetHelpText(QString::fromStdString(*value.AsText()));
        return true;
    }
    if (name == "Text" && value.AsText()) {
        setText(QString::fromStdString(*value.AsText()));
        return true;
    }
    if (name.rfind("HelpTextFont.", 0) == 0) {
        // An unknown HelpTextFont sub-name returns false, so the loader logs it as skipped.
        if (!ApplyFontProperty(name, "HelpTextFont.", value, FHelpTextFont, FHelpTextColour))
            return false;
        update();
        return true;
    }
    if (name == "Color")
        return ApplyPaletteColour(value, {QPalette::Base});
    if (name == "MaxLength" && value.AsInteger()) {
        // A zero or negative length is accepted but leaves the limit unchanged.
        if (*value.AsInteger() > 0)
            setMaxLength(static_cast<int>(*value.AsInteger()));
        return true;
    }
    if (name == "BorderStyle" && value.Type == skin::TValueType::vaIdent) {
        setFrame(value.Text != "bsNone");
        return true;
    }
    if (name == "Ctl3D" || name == "AutoSize" || name == "ImeName")
        return true;
    return TSkinControl::ApplySkinProperty(name, value);
}

void TuEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    // The help text is drawn only when the input is unfocused, empty and has a help text to show.
    if (hasFocus() || !text().isEmpty() || FHelpText.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(FHelpTextFont);
    painter.setPen(FHelpTextColour);
    const int textHeight = QFontMetrics(FHelpTextFont).height();
    // The help text's line is centred, then raised 2 pixels. A 16-pixel line in a 22-pixel input
    // starts at (22-16)/2-2 = 1, and adding the ascent moves from that top down to the baseline.
    painter.drawText(
        QPoint(5, (height() - textHeight) / 2 - 2 + QFontMetrics(FHelpTextFont).ascent()),
        FHelpText);
}

void TuEdit::keyPressEvent(QKeyEvent* event) {
    // Enter never reaches the input: it neither edits the text nor triggers anything.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TuIDEdit::TuIDEdit(QWidget* parent) : TuEdit(parent) {
    // This is set directly rather than through SetHelpText, so FHelpTextDef stays empty and the
    // text is no default.
    FHelpText = QStringLiteral("用户名/邮箱/手机号");
}

TuPWEdit::TuPWEdit(QWidget* parent) : TuEdit(parent) {
    FHelpText = QStringLiteral("请输入密码");
    MaskWithAsterisks(*this);
}

} // namespace tarn
