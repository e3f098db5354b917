/*
 * Skinned drop-down lists. TuServerCombobox takes colour and Ctl3D from the skin, accepts some
 * layout and event names without effect, and passes the rest to TSkinControl. TuResolutionCombobox
 * adds a ButtonPicture property. When Ctl3D is off, it paints its own face, frame, text and drop
 * picture instead of the stock drawing.
 */
#include "ui/controls/Comboboxes.h"

#include "ui/SkinValues.h"

#include <QPainter>
#include <QPainterPath>

namespace tarn {
namespace {

// The built-in drop picture: a small downward arrow on a light face.
QPixmap DefaultDropPicture() {
    // The picture is 17 by 19 pixels. A list 21 pixels high draws it unscaled, because paintEvent
    // reserves 17 by height-2 at the right edge.
    QPixmap picture(17, 19);
    picture.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(4.5, 7.5);
    arrow.lineTo(12.5, 7.5);
    arrow.lineTo(8.5, 12.5);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(0x50, 0x50, 0x50));
    return picture;
}

} // namespace

TuServerCombobox::TuServerCombobox(QWidget* parent) : QComboBox(parent), TSkinControl(this) {
    setEditable(false);
}

bool TuServerCombobox::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (name == "Color")
        return ApplyPaletteColour(value, {QPalette::Base, QPalette::Button});
    // Only a boolean value is taken here; any other type falls through to the checks below. Ctl3D
    // false makes the control flat.
    if (name == "Ctl3D" && value.AsBool()) {
        FFlat = !*value.AsBool();
        update();
        return true;
    }
    if (name == "Align" || name == "BevelInner" || name == "BevelKind" || name == "BevelOuter" ||
        name == "Style" || name == "ItemHeight" || name == "OnChange")
        return true; // drawing and events belong to the class and the window
    return TSkinControl::ApplySkinProperty(name, value);
}

TuResolutionCombobox::TuResolutionCombobox(QWidget* parent)
    : TuServerCombobox(parent), FButtonPicture(DefaultDropPicture()) {}

bool TuResolutionCombobox::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (IsPictureProperty(name, "ButtonPicture")) {
        QPixmap picture;
        // A value without a decodable image returns false and keeps the current picture, which
        // starts as the built-in arrow.
        if (!LoadSkinPicture(value, picture))
            return false;
        FButtonPicture = picture;
        update();
        return true;
    }
    return TuServerCombobox::ApplySkinProperty(name, value);
}

void TuResolutionCombobox::paintEvent(QPaintEvent* event) {
    // Only the flat look is custom; otherwise the stock drawing is used.
    if (!FFlat) {
        QComboBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    // The text gets 4 pixels on the left and 20 on the right, so it stays clear of the 17-pixel
    // drop picture.
    painter.drawText(area.adjusted(4, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, currentText());
    // This value is a TColor, so it is converted through ColourFromTColor's byte order.
    painter.setPen(ColourFromTColor(0x00B99D7F));
    painter.setBrush(Qt::NoBrush);
    // Shrinking the rectangle by one pixel keeps the one-pixel frame inside the widget.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // The target rectangle scales the picture to the control's height minus two pixels.
    painter.drawPixmap(QRect(QPoint(area.right() - 17, area.top() + 1),
                             QPoint(area.right() - 1, area.bottom() - 1)),
                       FButtonPicture);
}

} // namespace tarn
