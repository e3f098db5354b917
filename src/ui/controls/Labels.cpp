/*
 * Implements the skin's caption labels. TuLable is set up as translucent and able to drag its
 * window, and it maps the skin's caption, alignment, layout and word-wrap values onto QLabel.
 * TuInfLable reverses the translucency so that it paints on a filled black background, and it
 * takes its text colour from a TColor value.
 */
#include "ui/controls/Labels.h"

#include "ui/SkinValues.h"

namespace tarn {

TuLable::TuLable(QWidget* parent) : QLabel(parent), TSkinControl(this) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    MakeWindowDraggable(this);
}

bool TuLable::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (name == "Caption" && value.AsText()) {
        setText(QString::fromStdString(*value.AsText()));
        return true;
    }
    if (name == "Alignment" && value.Type == skin::TValueType::vaIdent) {
        // Alignment changes only the horizontal bits and Layout only the vertical ones, keeping
        // the other's current bits, so the two can be applied in either order. Any identifier
        // other than the two named falls back to left (or top).
        const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
        if (value.Text == "taCenter")
            setAlignment(Qt::AlignHCenter | vertical);
        else if (value.Text == "taRightJustify")
            setAlignment(Qt::AlignRight | vertical);
        else
            setAlignment(Qt::AlignLeft | vertical);
        return true;
    }
    if (name == "Layout" && value.Type == skin::TValueType::vaIdent) {
        const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
        if (value.Text == "tlCenter")
            setAlignment(Qt::AlignVCenter | horizontal);
        else if (value.Text == "tlBottom")
            setAlignment(Qt::AlignBottom | horizontal);
        else
            setAlignment(Qt::AlignTop | horizontal);
        return true;
    }
    if (name == "WordWrap" && value.AsBool()) {
        setWordWrap(*value.AsBool());
        return true;
    }
    if (name == "Transparent" || name == "AutoSize")
        return value.AsBool().has_value(); // fixed by the class
    return TSkinControl::ApplySkinProperty(name, value);
}

TuInfLable::TuInfLable(QWidget* parent) : TuLable(parent) {
    // Turning translucency on also turned off the background fill; the status line needs it,
    // or each text is drawn over the one before.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAutoFillBackground(true);
    // autoFillBackground paints the Window role, so setting it to black gives the status line its
    // background.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
}

void TuInfLable::SetTextColour(uint32_t tcolor) {
    QPalette colours = palette();
    // Only WindowText changes, so the black Window colour set in the constructor stays.
    colours.setColor(QPalette::WindowText, ColourFromTColor(tcolor));
    setPalette(colours);
}

} // namespace tarn
