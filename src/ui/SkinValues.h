#pragma once

#include "skin/ComponentStream.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <optional>

namespace tarn {

// Reading skin property values into Qt terms.

// A TColor (0x00BBGGRR, or a system colour with the high byte set) given as an integer or an
// identifier such as "clBtnFace"; nullopt for clNone and anything unreadable.
std::optional<QColor> SkinColour(const skin::TValue& value);
QColor ColourFromTColor(int64_t tcolor);

// Applies "Font.Name", "Font.Height", "Font.Size", "Font.Style", "Font.Color" (prefix given)
// to font and colour; false when the name is not a font property this reader knows.
bool ApplyFontProperty(const std::string& name, const std::string& prefix,
                       const skin::TValue& value, QFont& font, QColor& colour);

// The image file inside a picture property (any stored form) and the format Qt reads it as;
// naming the format spares Qt asking every image plugin (and loading it) for each picture.
struct TSkinImage {
    QByteArray Bytes;
    const char* Format = nullptr;
};
std::optional<TSkinImage> SkinImage(const skin::TValue& value);

// Decodes a picture property into picture; false when it holds no image or it does not decode.
bool LoadSkinPicture(const skin::TValue& value, QPixmap& picture);

// A picture property is named "Picture" or "Picture.Data" (the stored form of the framework's
// picture class); true when name is base or base + ".Data".
bool IsPictureProperty(const std::string& name, const char* base);

// The launcher's default face: Tahoma where it exists, a CJK face otherwise.
QFont DefaultSkinFont(int points = 8);

} // namespace tarn
