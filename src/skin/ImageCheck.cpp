/*
 * Checks whether an image file will decode by walking its structure with bounds checks, without a
 * graphics library. ImageDefect identifies the kind by signature and hands the bytes to one
 * checker per format; each checker returns an empty string when the image is whole, or a sentence
 * naming the first problem found. PNG chunks are checksummed, and their pixel data are inflated
 * with zlib and measured against the size the header implies. GIF blocks and JPEG segments are
 * skipped one by one until the trailer or end marker. BMP files and icon images share DibDefect,
 * which compares the pixel rows the header promises with the bytes present.
 */
#include "skin/ImageCheck.h"

#include "skin/Picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <zlib.h>

namespace tarn::skin {
namespace {

// A skin picture is a few hundred pixels each way; this bounds what one may inflate to.
constexpr uint64_t kMaxPixelBytes = 256u * 1024 * 1024;

// The caller must already have checked that at is inside bytes. The cast through unsigned char
// keeps bytes above 0x7F from sign-extending.
uint32_t Byte(std::string_view bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}
uint32_t BigEndian32(std::string_view bytes, size_t at) {
    return Byte(bytes, at) << 24 | Byte(bytes, at + 1) << 16 | Byte(bytes, at + 2) << 8 |
           Byte(bytes, at + 3);
}
uint32_t BigEndian16(std::string_view bytes, size_t at) {
    return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}
uint32_t LittleEndian16(std::string_view bytes, size_t at) {
    return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}
uint32_t LittleEndian32(std::string_view bytes, size_t at) {
    return LittleEndian16(bytes, at) | LittleEndian16(bytes, at + 2) << 16;
}

// The bytes that filtered PNG rows of this size take: a filter byte and the packed pixels.
uint64_t PngRowsBytes(uint64_t width, uint64_t height, uint64_t bitsPerPixel) {
    // An empty row or column count gives no bytes at all, not even filter bytes; an interlaced
    // pass with no pixels needs this.
    if (width == 0 || height == 0)
        return 0;
    // For example, width 10, 24 bits per pixel, height 2: each row is 1 + (240 + 7) / 8 = 31
    // bytes, so 62 in all.
    return height * (1 + (width * bitsPerPixel + 7) / 8);
}

// Inflates data without keeping it; the size it inflates to, or nullopt when the stream is
// damaged, cut short or longer than limit.
std::optional<uint64_t> InflatedSize(const std::string& data, uint64_t limit) {
    // The zero-initialised stream leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocator; inflateInit expects the zlib wrapper, which is what PNG pixel data carry.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::array<Bytef, 64 * 1024> buffer{};
    uint64_t total = 0;
    int result = Z_OK;
    // Only one 64 KiB buffer is ever held, and the loop stops once more than limit bytes have come
    // out, so a stream that inflates hugely costs at most a buffer past the limit.
    while (result == Z_OK && total <= limit) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        total += buffer.size() - stream.avail_out;
        // With no input left, Z_BUF_ERROR means the data stopped before the stream's end; result
        // is then not Z_STREAM_END, so nullopt follows.
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the input ended before the stream did
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || total > limit)
        return std::nullopt;
    return total;
}

std::string PngDefect(std::string_view png) {
    constexpr size_t kSignature = 8;
    uint32_t width = 0, height = 0, bitsPerPixel = 0;
    bool interlaced = false, palette = false, hasPalette = false, ended = false;
    std::string pixels;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, 12 bytes around the
    // data. The loop ends after IEND, so bytes after it are not examined.
    for (size_t at = kSignature; !ended;) {
        if (at + 12 > png.size())
            return "it ends inside a chunk header (the file is cut short)";
        const uint32_t length = BigEndian32(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        // Written as a subtraction so that a huge length cannot wrap at + 12 + length; the
        // subtraction cannot go below zero because at + 12 fits in png.
        if (length > png.size() - at - 12)
            return "chunk " + std::string(type) + " runs past the end of the file (cut short)";
        const std::string_view data = png.substr(at + 8, length);
        // The CRC covers the type and the data but not the length field.
        const auto crc = static_cast<uint32_t>(
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + at + 4),
                  static_cast<uInt>(length + 4)));
        if (crc != BigEndian32(png, at + 8 + length))
            return "chunk " + std::string(type) + " is damaged (its checksum does not match)";
        if (at == kSignature) {
            if (type != "IHDR" || length != 13)
                return "it does not start with an image header";
            width = BigEndian32(data, 0);
            height = BigEndian32(data, 4);
            // Channels per PNG colour type: 0 grey, 2 RGB, 3 palette index, 4 grey with alpha, 6
            // RGBA; types 1 and 5 do not exist, so their 0 rejects them. Byte 8 is the bit depth
            // and byte 12 the interlace method.
            static const std::array<uint32_t, 7> kChannels = {1, 0, 3, 1, 2, 0, 4};
            const uint32_t colourType = Byte(data, 9);
            if (width == 0 || height == 0 || colourType >= kChannels.size() ||
                kChannels[colourType] == 0 || Byte(data, 12) > 1)
                return "its image header is not valid";
            // For example, colour type 6 at 8 bits gives 4 × 8 = 32 bits per pixel.
            bitsPerPixel = kChannels[colourType] * Byte(data, 8);
            palette = colourType == 3;
            interlaced = Byte(data, 12) == 1;
        } else if (type == "PLTE") {
            hasPalette = true;
        } else if (type == "IDAT") {
            // Pixel data may be split across several IDAT chunks that form one zlib stream, so
            // they are joined before inflating.
            pixels.append(data);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (pixels.empty())
        return "it holds no pixel data";
    if (palette && !hasPalette)
        return "it has no palette";
    uint64_t expected = 0;
    if (!interlaced) {
        expected = PngRowsBytes(width, height, bitsPerPixel);
    } else {
        // The seven passes: first column and row, then the steps between them.
        static const std::array<std::array<uint32_t, 4>, 7> kPasses = {{
            {0, 0, 8, 8},
            {4, 0, 8, 8},
            {0, 4, 4, 8},
            {2, 0, 4, 4},
            {0, 2, 2, 4},
            {1, 0, 2, 2},
            {0, 1, 1, 2},
        }};
        // Adam7 passes: a pass holds ceil((size − first) / step) columns and rows. For width 5,
        // the first pass has (5 + 7) / 8 = 1 column and the second (4 + 7) / 8 = 1.
        for (const auto& [x0, y0, dx, dy] : kPasses)
            expected +=
                PngRowsBytes(width > x0 ? (uint64_t{width} - x0 + dx - 1) / dx : 0,
                             height > y0 ? (uint64_t{height} - y0 + dy - 1) / dy : 0, bitsPerPixel);
    }
    // The size is bounded before anything is inflated, and the same number is passed below as the
    // limit, so data longer than the image needs fail there.
    if (expected > kMaxPixelBytes)
        return "it is " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels, far too large for a skin picture";
    auto inflated = InflatedSize(pixels, expected);
    if (!inflated)
        return "its pixel data are damaged or cut short";
    if (*inflated != expected)
        return "its pixel data hold " + std::to_string(*inflated) + " bytes where " +
               std::to_string(expected) + " are needed";
    return {};
}

// Skips a GIF's data sub-blocks from at; the position after the terminator, or nullopt.
std::optional<size_t> SkipGifSubBlocks(std::string_view gif, size_t at) {
    // A sub-block is a length byte and that many bytes; a zero length ends the run. A jump past
    // the end leaves the loop and gives nullopt.
    while (at < gif.size()) {
        const size_t size = Byte(gif, at);
        if (size == 0)
            return at + 1;
        at += 1 + size;
    }
    return std::nullopt;
}

std::string GifDefect(std::string_view gif) {
    // The six-byte signature and the seven-byte logical screen descriptor.
    constexpr size_t kHeader = 13;
    if (gif.size() < kHeader)
        return "it ends inside its header";
    // Bit 0x80 of a packed field says a colour table follows, and its low three bits n give
    // 2^(n+1) RGB entries; packed 0x87 means 3 × 256 = 768 bytes.
    auto colourTable = [](uint32_t packed) -> size_t {
        return (packed & 0x80) ? 3 * (size_t{1} << ((packed & 7) + 1)) : 0;
    };
    size_t at = kHeader + colourTable(Byte(gif, 10));
    int images = 0;
    while (at < gif.size()) {
        // 0x3B is the trailer, 0x21 an extension (introducer and label, then sub-blocks), and 0x2C
        // an image descriptor of 10 bytes whose last byte is packed like the screen's.
        const uint32_t introducer = Byte(gif, at);
        if (introducer == 0x3B)
            return images > 0 ? std::string() : "it holds no image";
        std::optional<size_t> next;
        if (introducer == 0x21 && at + 1 < gif.size()) {
            next = SkipGifSubBlocks(gif, at + 2);
        } else if (introducer == 0x2C && at + 10 < gif.size()) {
            const size_t data = at + 10 + colourTable(Byte(gif, at + 9));
            // The byte after the descriptor and local colour table is the LZW minimum code size,
            // accepted from 2 to 11.
            if (data < gif.size() && (Byte(gif, data) < 2 || Byte(gif, data) > 11))
                return "an image has a wrong code size";
            if (data < gif.size())
                next = SkipGifSubBlocks(gif, data + 1);
            ++images;
        } else if (introducer != 0x21 && introducer != 0x2C) {
            return "it holds a block it cannot have";
        }
        // A block cut off before its sub-blocks leaves next empty, which ends in the cut-short
        // message.
        if (!next)
            break;
        at = *next;
    }
    return "it ends before its trailer (the file is cut short)";
}

std::string JpegDefect(std::string_view jpeg) {
    bool frame = false, scan = false;
    // Starts after the two-byte start-of-image marker, which SniffImage has already matched.
    size_t at = 2;
    while (true) {
        while (at < jpeg.size() && Byte(jpeg, at) == 0xFF && at + 1 < jpeg.size() &&
               Byte(jpeg, at + 1) == 0xFF)
            ++at; // fill bytes
        if (at + 1 >= jpeg.size())
            return "it ends before its end marker (the file is cut short)";
        if (Byte(jpeg, at) != 0xFF)
            return "it holds data where a marker belongs";
        const uint32_t marker = Byte(jpeg, at + 1);
        if (marker == 0xD9)
            return frame && scan ? std::string() : "it holds no image";
        // TEM and the restart markers RST0 to RST7 carry no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (at + 4 > jpeg.size())
            return "it ends inside a marker (the file is cut short)";
        // The segment length counts its own two bytes, so anything below 2 cannot be right.
        const size_t length = BigEndian16(jpeg, at + 2);
        if (length < 2 || at + 2 + length > jpeg.size())
            return "a segment runs past the end of the file (cut short)";
        // Start-of-frame markers run from 0xC0 to 0xCF apart from 0xC4 (Huffman tables), 0xC8 and
        // 0xCC (arithmetic conditioning).
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        frame = frame || startOfFrame;
        at += 2 + length;
        // Only a start-of-scan (0xDA) header is followed by entropy-coded data.
        if (marker != 0xDA)
            continue;
        // A scan before any frame header fails here; one that runs to the file's end sends the
        // outer loop to its cut-short message.
        if (!frame)
            return "a scan comes before the frame header";
        scan = true;
        // Entropy-coded data run up to the next marker other than a stuffed byte or a restart.
        while (at + 1 < jpeg.size() &&
               !(Byte(jpeg, at) == 0xFF && Byte(jpeg, at + 1) != 0 &&
                 !(Byte(jpeg, at + 1) >= 0xD0 && Byte(jpeg, at + 1) <= 0xD7)))
            ++at;
    }
}

// A device-independent bitmap (a BMP file's part after its file header, or an icon image):
// its header and the pixel rows it promises, which begin at pixelsAt or else right after the
// colour table. An icon's bitmap is twice as high as its image: the colour rows, then a
// one-bit mask.
std::string DibDefect(std::string_view dib, std::optional<size_t> pixelsAt, bool icon) {
    // Both header layouts need at least their first 16 bytes.
    if (dib.size() < 16)
        return "it ends inside its bitmap header";
    const uint32_t headerSize = LittleEndian32(dib, 0);
    int64_t width = 0, height = 0;
    uint32_t bitsPerPixel = 0, compression = 0, colours = 0;
    // A 12-byte core header holds 16-bit sizes; headers of 40 bytes or more hold 32-bit ones, the
    // compression at 16 and the colour count at 32.
    if (headerSize == 12) {
        width = LittleEndian16(dib, 4);
        height = static_cast<int16_t>(LittleEndian16(dib, 6));
        bitsPerPixel = LittleEndian16(dib, 10);
    } else if (headerSize >= 40 && dib.size() >= 40) {
        width = static_cast<int32_t>(LittleEndian32(dib, 4));
        height = static_cast<int32_t>(LittleEndian32(dib, 8));
        bitsPerPixel = LittleEndian16(dib, 14);
        compression = LittleEndian32(dib, 16);
        colours = LittleEndian32(dib, 32);
    } else {
        return "its bitmap header is not valid";
    }
    // A negative height means rows stored top-down; only the count matters here.
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    if (width <= 0 || rows == 0)
        return "its bitmap has no pixels";
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
        bitsPerPixel != 24 && bitsPerPixel != 32)
        return "its bitmap has " + std::to_string(bitsPerPixel) + " bits per pixel";
    // Compressed rows (run lengths, embedded JPEG or PNG) have no size to check against.
    if (compression != 0 && compression != 3 && compression != 6)
        return pixelsAt && *pixelsAt >= dib.size() ? "it holds no pixel data" : std::string();
    // Rows are padded to whole 32-bit words: width 10 at 24 bits gives (240 + 31) / 32 × 4 = 32
    // bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const uint64_t maskStride = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    // An icon's height covers the colour rows and the mask together, so height 64 means 32 image
    // rows, each a colour row plus a one-bit mask row.
    const uint64_t pixelBytes = icon ? (stride + maskStride) * (rows / 2) : stride * rows;
    if (pixelBytes > kMaxPixelBytes)
        return "it is far too large for a skin picture";
    // Palette images with no stated colour count have 2^bits entries, three bytes each after a
    // core header and four after a longer one.
    const uint64_t tableBytes =
        bitsPerPixel <= 8 ? (colours ? colours : (1u << bitsPerPixel)) * (headerSize == 12 ? 3 : 4)
                          : 0;
    const uint64_t start = pixelsAt ? *pixelsAt : headerSize + tableBytes;
    if (start + pixelBytes > dib.size())
        return "its pixel rows run past the end of the file (cut short)";
    return {};
}

std::string BitmapDefect(std::string_view bmp) {
    constexpr size_t kFileHeader = 14;
    if (bmp.size() < kFileHeader)
        return "it ends inside its file header";
    // The pixel offset counts from the start of the file, so the 14-byte file header is taken off
    // to make it relative to the bitmap header; an offset below 14 is rejected first so that this
    // cannot wrap.
    const uint32_t pixelsAt = LittleEndian32(bmp, 10);
    if (pixelsAt < kFileHeader)
        return "its pixel data offset is not valid";
    return DibDefect(bmp.substr(kFileHeader), pixelsAt - kFileHeader, false);
}

std::string IconDefect(std::string_view icon) {
    constexpr size_t kHeader = 6, kEntry = 16;
    if (icon.size() < kHeader)
        return "it ends inside its header";
    // Six-byte header with the image count at offset 4, then 16-byte directory entries holding
    // each image's size at 8 and its file offset at 12.
    const size_t count = LittleEndian16(icon, 4);
    if (count == 0)
        return "it holds no image";
    if (kHeader + count * kEntry > icon.size())
        return "its directory runs past the end of the file (cut short)";
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kHeader + i * kEntry;
        const uint64_t size = LittleEndian32(icon, entry + 8);
        const uint64_t offset = LittleEndian32(icon, entry + 12);
        // Both values are widened to 64 bits so that their sum cannot wrap.
        if (offset + size > icon.size() || size == 0)
            return "image " + std::to_string(i + 1) + " runs past the end of the file (cut short)";
        const std::string_view image = icon.substr(offset, size);
        // An icon image is either a whole PNG file or a bitmap without a file header whose height
        // includes the mask.
        const std::string defect = SniffImage(image) == TImageKind::ikPng
                                       ? PngDefect(image)
                                       : DibDefect(image, std::nullopt, true);
        if (!defect.empty())
            return "image " + std::to_string(i + 1) + ": " + defect;
    }
    return {};
}

} // namespace

std::string ImageDefect(std::string_view image) {
    const auto kind = SniffImage(image);
    if (!kind)
        return "it is not a PNG, GIF, JPEG, BMP or icon image";
    switch (*kind) {
    case TImageKind::ikPng:
        return PngDefect(image);
    case TImageKind::ikGif:
        return GifDefect(image);
    case TImageKind::ikJpeg:
        return JpegDefect(image);
    case TImageKind::ikBitmap:
        return BitmapDefect(image);
    case TImageKind::ikIcon:
        return IconDefect(image);
    }
    // Reached only if kind holds a value outside the five enumerators.
    return {};
}

} // namespace tarn::skin
