#pragma once

#include "skin/ComponentStream.h"

#include <QByteArray>
#include <QPixmap>

namespace tarn {

// A picture of the skin kept as its image file and decoded when it is first drawn: most of a
// button's state pictures are never shown, and decoding all of them held up the first frame.
class TSkinPicture {
public:
    // Keeps the image of a picture property; false (and the picture left as it was) when the
    // value holds no image of a known kind.
    bool Assign(const skin::TValue& value);

    // The decoded picture; null when there is none or it does not decode.
    const QPixmap& Pixmap() const;
    bool IsNull() const { return Pixmap().isNull(); }

private:
    mutable QByteArray FBytes; // until decoded
    const char* FFormat = nullptr;
    mutable QPixmap FPixmap;
    mutable bool FDecoded = true;
};

} // namespace tarn
