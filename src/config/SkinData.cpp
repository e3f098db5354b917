#include "config/SkinData.h"

#include "config/BlowfishCodec.h"
#include "config/TarnSettings.h"

#include <algorithm>
#include <zlib.h>

namespace tarn {

std::string EncodeSkinData(std::string_view componentStream, TIvSource ivSource) {
    uLongf size = compressBound(static_cast<uLong>(componentStream.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
              reinterpret_cast<const Bytef*>(componentStream.data()),
              static_cast<uLong>(componentStream.size()), Z_BEST_COMPRESSION);
    compressed.resize(size);
    return BlowfishEncryptBytes(compressed, CodecPassword(settings::kSkinPassword), ivSource);
}

namespace {

// Deciphered bytes are inflated a piece at a time while the next piece is deciphered, so the two
// overlap and no buffer of the whole compressed skin is made.
constexpr size_t kPieceSize = 256 * 1024;

// Inflates straight into the string it returns, which grows as the stream needs.
class TSkinInflater {
public:
    explicit TSkinInflater(size_t storedSize, size_t maxSize) : FMaxSize(maxSize) {
        FOk = inflateInit(&FStream) == Z_OK;
        // The pictures in a skin are mostly compressed already and hardly shrink again: twice the
        // stored size holds most skins without regrowing.
        FOut.resize(std::min(maxSize, std::max<size_t>(64 * 1024, storedSize * 2)));
    }
    ~TSkinInflater() { inflateEnd(&FStream); }
    TSkinInflater(const TSkinInflater&) = delete;
    TSkinInflater& operator=(const TSkinInflater&) = delete;

    bool Feed(std::string_view piece) {
        FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        FStream.avail_in = static_cast<uInt>(piece.size());
        while (FOk && !FEnded && FStream.avail_in > 0) {
            if (FStream.total_out == FOut.size() && !Grow())
                return FOk = false;
            FStream.next_out = reinterpret_cast<Bytef*>(FOut.data() + FStream.total_out);
            FStream.avail_out =
                static_cast<uInt>(std::min<size_t>(FOut.size() - FStream.total_out, 1u << 30));
            const int rc = inflate(&FStream, Z_NO_FLUSH);
            FEnded = rc == Z_STREAM_END;
            FOk = rc == Z_OK || rc == Z_STREAM_END;
        }
        return FOk;
    }

    // The inflated stream when it came to its end; bytes after the end are ignored.
    std::optional<std::string> Finish() {
        if (!FOk || !FEnded)
            return std::nullopt;
        FOut.resize(FStream.total_out);
        return std::move(FOut);
    }

private:
    bool Grow() {
        if (FOut.size() >= FMaxSize)
            return false;
        FOut.resize(std::min(FMaxSize, FOut.size() * 2));
        return true;
    }

    z_stream FStream{};
    std::string FOut;
    const size_t FMaxSize;
    bool FOk = false;
    bool FEnded = false;
};

} // namespace

std::optional<std::string> DecodeSkinData(std::string_view stored, size_t maxSize) {
    TSkinInflater inflater(stored.size(), maxSize);
    const bool fed =
        BlowfishDecryptPieces(stored, CodecPassword(settings::kSkinPassword), kPieceSize,
                              [&inflater](std::string_view piece) { return inflater.Feed(piece); });
    return fed ? inflater.Finish() : std::nullopt;
}

} // namespace tarn
