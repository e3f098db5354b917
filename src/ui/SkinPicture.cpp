/*
 * Assign keeps a picture's image bytes and format. The first Pixmap call decodes them, caches the
 * pixmap and drops the bytes.
 */
#include "ui/SkinPicture.h"

#include "ui/SkinValues.h"

namespace tarn {

bool TSkinPicture::Assign(const skin::TValue& value) {
    auto image = SkinImage(value);
    if (!image)
        return false;
    FBytes = image->Bytes;
    FFormat = image->Format;
    FPixmap = QPixmap();
    FDecoded = false;
    return true;
}

const QPixmap& TSkinPicture::Pixmap() const {
    // FDecoded starts true, so a picture that was never assigned returns a null pixmap without
    // trying to decode.
    if (!FDecoded) {
        FDecoded = true;
        FPixmap.loadFromData(FBytes, FFormat);
        FBytes = QByteArray();
    }
    return FPixmap;
}

} // namespace tarn
