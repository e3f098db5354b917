#include "config/SkinData.h"

#include "config/BlowfishCodec.h"
#include "config/TarnSettings.h"

#include <zlib.h>

namespace tarn {

std::string EncodeSkinData(std::string_view componentStream) {
    uLongf size = compressBound(static_cast<uLong>(componentStream.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
              reinterpret_cast<const Bytef*>(componentStream.data()),
              static_cast<uLong>(componentStream.size()), Z_BEST_COMPRESSION);
    compressed.resize(size);
    return BlowfishEncryptBytes(compressed, CodecPassword(settings::kSkinPassword));
}

std::optional<std::string> DecodeSkinData(std::string_view stored, size_t maxSize) {
    std::string compressed;
    BlowfishDecryptStream(stored, compressed, CodecPassword(settings::kSkinPassword));
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buffer[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
        if (out.size() > maxSize)
            rc = Z_MEM_ERROR;
        else if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            rc = Z_BUF_ERROR; // input ended before the stream did
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace tarn
