/*
 * Skinned top-level windows. TuCustomForm makes itself draggable, reads the EmbeddedFiles
 * collection and reports each move to an optional callback. TuForm adds background colour,
 * colour-key transparency, alpha blending, client size and caption. It paints its background
 * unless the colour key makes it see-through. Names a class does not handle pass from TuForm to
 * TuCustomForm to TSkinControl.
 */
#include "ui/controls/Forms.h"

#include "ui/SkinValues.h"

#include <QPainter>
#include <algorithm>

namespace tarn {

TuCustomForm::TuCustomForm(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), TSkinControl(this) {
    MakeWindowDraggable(this);
}

bool TuCustomForm::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (name != "EmbeddedFiles")
        return TSkinControl::ApplySkinProperty(name, value);
    // Any other value type returns false and keeps the current list.
    if (value.Type != skin::TValueType::vaCollection)
        return false;
    // Each EmbeddedFiles value replaces the list rather than adding to it.
    FEmbeddedFiles.clear();
    for (const skin::TCollectionItem& item : value.Items) {
        TEmbeddedFileItem file;
        for (const skin::TProperty& property : item.Properties) {
            const skin::TValue& field = property.Value;
            // Unknown fields and fields of the wrong type are ignored, and the item is added
            // whatever it ends up holding.
            if (property.Name == "FileName" && field.AsText())
                file.FFileName = QString::fromStdString(*field.AsText());
            else if (property.Name == "Path" && field.AsText())
                file.FPath = QString::fromStdString(*field.AsText());
            else if (property.Name == "ZLib" && field.AsBool())
                file.FZLib = *field.AsBool();
            else if (property.Name == "Replace" && field.AsBool())
                file.FReplace = *field.AsBool();
        }
        FEmbeddedFiles.push_back(file);
    }
    return true;
}

void TuCustomForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The callback is optional, and nothing is called while it is empty.
    if (FWindowPosChanged)
        FWindowPosChanged(this);
}

TuForm::TuForm(QWidget* parent, Qt::WindowFlags flags) : TuCustomForm(parent, flags) {}

bool TuForm::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    // Both readings are taken once up front, and each branch checks the one it needs.
    const auto integer = value.AsInteger();
    const auto flag = value.AsBool();
    if (name == "Color" || name == "TransparentColorValue") {
        auto colour = SkinColour(value);
        if (!colour)
            return false;
        (name == "Color" ? FColor : FTransparentColorValue) = *colour;
    } else if (name == "TransparentColor" && flag) {
        FTransparentColor = *flag;
    } else if (name == "AlphaBlend" && flag) {
        FAlphaBlend = *flag;
        // Both alpha properties recompute the opacity, so they work in either order.
        // AlphaBlendValue 128 with AlphaBlend on gives 128/255, about 0.5.
        setWindowOpacity(FAlphaBlend ? FAlphaBlendValue / 255.0 : 1.0);
    } else if (name == "AlphaBlendValue" && integer) {
        // The value is clamped to 0..255, so 300 becomes 255 and gives full opacity.
        FAlphaBlendValue = static_cast<int>(std::clamp<int64_t>(*integer, 0, 255));
        setWindowOpacity(FAlphaBlend ? FAlphaBlendValue / 255.0 : 1.0);
    } else if ((name == "ClientWidth" || name == "ClientHeight") && integer && *integer >= 0) {
        if (name == "ClientWidth")
            resize(static_cast<int>(*integer), height());
        else
            resize(width(), static_cast<int>(*integer));
    } else if (name == "Caption" && value.AsText()) {
        setWindowTitle(QString::fromStdString(*value.AsText()));
    } else {
        // These names are accepted with no effect, so the loader does not count them as skipped.
        static const char* const kFixed[] = {"PixelsPerInch", "OnMouseDown", "OnClose",
                                             "BorderStyle",   "Position",    "OldCreateOrder",
                                             "TextHeight",    "Scaled",      "DoubleBuffered"};
        for (const char* fixed : kFixed)
            if (name == fixed)
                return true;
        return TuCustomForm::ApplySkinProperty(name, value);
    }
    // Every property handled in this method triggers a repaint.
    update();
    return true;
}

bool TuForm::BackgroundSeeThrough() const {
    // For example, TransparentColor on with both Color and TransparentColorValue set to clBtnFace
    // makes paintEvent draw nothing.
    return FTransparentColor && FColor == FTransparentColorValue;
}

void TuForm::paintEvent(QPaintEvent*) {
    if (BackgroundSeeThrough())
        return;
    // Otherwise the whole window is filled with FColor, the last readable Color property.
    QPainter(this).fillRect(rect(), FColor);
}

} // namespace tarn
