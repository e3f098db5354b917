/*
 * Draws a flat progress bar. Skin properties set three colours, transparency, the range and the
 * position. paintEvent fills the background, fills a bar proportional to the value and draws a
 * one-pixel border.
 */
#include "ui/controls/ProgressBars.h"

#include "ui/SkinValues.h"

#include <QPainter>

namespace tarn {

TuProgressBar::TuProgressBar(QWidget* parent) : QProgressBar(parent), TSkinControl(this) {
    setTextVisible(false);
    // The range stays 0..0 until the skin sets Min and Max; with no span, paintEvent draws no
    // fill.
    setRange(0, 0);
    setValue(0);
}

bool TuProgressBar::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    const std::pair<const char*, QColor*> colours[] = {
        {"BackgroundColor", &FBackgroundColor}, {"Color", &FColor}, {"BorderColor", &FBorderColor}};
    for (auto [colourName, field] : colours) {
        if (name == colourName) {
            auto colour = SkinColour(value);
            if (!colour)
                return false;
            *field = *colour;
            update();
            return true;
        }
    }
    if (name == "Transparent" && value.AsBool()) {
        FTransparent = *value.AsBool();
        return true;
    }
    // rfind with position 0 is a prefix test, so every property whose name starts with Colors is
    // accepted and ignored.
    if (name == "Style" || name.rfind("Colors", 0) == 0)
        return true; // one flat style here
    const std::pair<const char*, void (QProgressBar::*)(int)> numbers[] = {
        {"Position", &QProgressBar::setValue},
        {"Min", &QProgressBar::setMinimum},
        {"Max", &QProgressBar::setMaximum}};
    for (auto [numberName, setter] : numbers) {
        // A value that does not read as an integer leaves the loop and goes to the base class.
        if (name == numberName && value.AsInteger()) {
            (this->*setter)(static_cast<int>(*value.AsInteger()));
            return true;
        }
    }
    return TSkinControl::ApplySkinProperty(name, value);
}

void TuProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The rectangle is shrunk by one pixel so that drawRect's border stays inside the widget.
    const QRect area = rect().adjusted(0, 0, -1, -1);
    if (!FTransparent)
        painter.fillRect(area, FBackgroundColor);
    const int span = maximum() - minimum();
    if (span > 0 && value() > minimum()) {
        // Example: a 201-pixel-wide widget gives an area 200 wide. With a range of 0..100 and a
        // value of 50, filled = 199*50/100 = 99. The 64-bit product keeps large ranges from
        // overflowing int.
        const int filled =
            static_cast<int>(static_cast<int64_t>(area.width() - 1) * (value() - minimum()) / span);
        painter.fillRect(QRect(area.left() + 1, area.top() + 1, filled, area.height() - 1), FColor);
    }
    painter.setPen(FBorderColor);
    painter.drawRect(area);
}

} // namespace tarn
