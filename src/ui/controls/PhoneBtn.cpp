/*
 * A flat captioned push button. The only skin property it sets is its caption; its event and
 * sizing names are accepted without effect, and a left press on an enabled button also calls
 * OnMouseDown.
 */
#include "ui/controls/PhoneBtn.h"

#include <QMouseEvent>

namespace tarn {

TuPhoneBtn::TuPhoneBtn(QWidget* parent) : QPushButton(parent), TSkinControl(this) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

bool TuPhoneBtn::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (name == "Caption" && value.AsText()) {
        setText(QString::fromStdString(*value.AsText()));
        return true;
    }
    if (name == "OnClick" || name == "OnMouseDown" || name == "AutoSize")
        return true; // bound by the window
    return TSkinControl::ApplySkinProperty(name, value);
}

void TuPhoneBtn::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so the button is already down when the callback runs; an unset
    // callback is skipped.
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && OnMouseDown)
        OnMouseDown();
}

} // namespace tarn
