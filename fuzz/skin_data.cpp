#include "config/BlowfishCodec.h"
#include "config/SkinData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// The stored skin is read in pieces on two threads: whatever the bytes, the pieces must add up
// to the whole deciphered text, and a skin must come back as it was stored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t pieceSize = 1 + data[0] * 8u;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    tarn::DecodeSkinData(bytes, 1 << 20);

    std::string whole;
    tarn::BlowfishDecryptStream(bytes, whole, u"skin");
    std::string pieces;
    tarn::BlowfishDecryptPieces(bytes, u"skin", pieceSize, [&](std::string_view piece) {
        pieces.append(piece);
        return true;
    });
    if (pieces != whole)
        abort();

    const auto decoded = tarn::DecodeSkinData(tarn::EncodeSkinData(bytes));
    if (!decoded || *decoded != bytes)
        abort();
    return 0;
}
