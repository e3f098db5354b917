/*
 * Carries file bytes in uncompressed 24-bit BMP pictures and reads them back. AppendPicturePayload
 * checks the headers, walks the rows in display order and appends exactly the stored length.
 * EncodeAlbumPictures cuts a file into pieces that fit the given width and maxHeight rows. It
 * writes each piece after its length header and wraps it in a bottom-up BMP. Both sides share the
 * little-endian helpers and the row stride.
 */
#include "update/AlbumPayload.h"

#include <algorithm>
#include <cstdint>

namespace tarn {
namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr size_t kLengthBytes = 6; // L and two unused bytes

uint32_t Read32(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

uint16_t Read16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void Put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// Rows are padded to a multiple of 4 bytes: width 5 gives 15 pixel bytes and a stride of 16.
size_t Stride(int width) {
    return (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
}

} // namespace

bool AppendPicturePayload(std::string_view bmp, std::string& out) {
    if (bmp.size() < kFileHeader + kInfoHeader || bmp.substr(0, 2) != "BM")
        return false;
    // Offsets 10, 18, 22, 28 and 30 are the standard BMP fields for the pixel data offset, width,
    // height, bits per pixel and compression.
    const uint32_t dataOffset = Read32(bmp, 10);
    const int32_t width = static_cast<int32_t>(Read32(bmp, 18));
    const int32_t height = static_cast<int32_t>(Read32(bmp, 22));
    const uint16_t bits = Read16(bmp, 28);
    const uint32_t compression = Read32(bmp, 30);
    if (bits != 24 || compression != 0 || width <= 0 || height == 0 || width > 1 << 16)
        return false;
    const size_t rows = static_cast<size_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t stride = Stride(width);
    // A row must hold the 6-byte length header, so width 1 (3 bytes) is refused. Dividing rather
    // than multiplying checks that all rows fit without overflow.
    if (rowBytes < kLengthBytes || dataOffset > bmp.size() ||
        (bmp.size() - dataOffset) / stride < rows)
        return false;
    // Stored bottom-up unless the height is negative; rows are read in display order.
    const auto row = [&](size_t displayRow) {
        const size_t stored = height > 0 ? rows - 1 - displayRow : displayRow;
        return bmp.substr(dataOffset + stored * stride, rowBytes);
    };
    const std::string_view top = row(0);
    const int32_t length = static_cast<int32_t>(Read32(top, 0));
    // L must fit the picture less the header: width 2 and 3 rows give 18 bytes, so L may be at
    // most 12.
    if (length < 0 || static_cast<size_t>(length) > rows * rowBytes - kLengthBytes)
        return false;
    size_t missing = static_cast<size_t>(length);
    const size_t first = std::min(rowBytes - kLengthBytes, missing);
    out.append(top.substr(kLengthBytes, first));
    missing -= first;
    // After the top row, whole rows are taken until L bytes are in. With width 2, the top row
    // holds only the header and carries no payload.
    for (size_t r = 1; missing > 0; ++r) {
        const size_t take = std::min(rowBytes, missing);
        out.append(row(r).substr(0, take));
        missing -= take;
    }
    return true;
}

std::vector<std::string> EncodeAlbumPictures(std::string_view file, int width, int maxHeight) {
    // Width is raised to 2, so that one 6-byte row can hold the length header.
    width = std::max(width, 2);
    maxHeight = std::max(maxHeight, 1);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t capacity = rowBytes * static_cast<size_t>(maxHeight) - kLengthBytes;
    std::vector<std::string> pictures;
    size_t at = 0;
    // A do-while loop, so an empty file still yields one picture whose length is 0.
    do {
        const size_t piece = std::min(capacity, file.size() - at);
        // Rows for header plus piece, rounded up. Width 100 (300-byte rows) and maxHeight 10 give
        // a capacity of 2994. A 5000-byte file then splits into pieces of 2994 and 2006 bytes, in
        // pictures 10 and 7 rows high.
        const size_t height = std::max<size_t>(1, (piece + kLengthBytes + rowBytes - 1) / rowBytes);
        std::string pixels(kLengthBytes + piece, '\0');
        pixels[0] = static_cast<char>(piece & 0xFF);
        pixels[1] = static_cast<char>((piece >> 8) & 0xFF);
        pixels[2] = static_cast<char>((piece >> 16) & 0xFF);
        pixels[3] = static_cast<char>((piece >> 24) & 0xFF);
        std::copy_n(file.data() + at, piece, pixels.data() + kLengthBytes);
        pixels.resize(height * rowBytes, '\0');
        at += piece;

        const size_t stride = Stride(width);
        std::string bmp = "BM";
        Put32(bmp, static_cast<uint32_t>(kFileHeader + kInfoHeader + stride * height));
        Put32(bmp, 0);
        Put32(bmp, kFileHeader + kInfoHeader);
        Put32(bmp, kInfoHeader);
        Put32(bmp, static_cast<uint32_t>(width));
        Put32(bmp, static_cast<uint32_t>(height)); // bottom-up, as most pictures are stored
        Put16(bmp, 1);
        Put16(bmp, 24);
        Put32(bmp, 0);
        Put32(bmp, static_cast<uint32_t>(stride * height));
        Put32(bmp, 2835);
        Put32(bmp, 2835);
        Put32(bmp, 0);
        Put32(bmp, 0);
        // Rows go out last first, each padded to the stride, which makes the positive height read
        // as bottom-up.
        for (size_t r = height; r-- > 0;) {
            bmp.append(pixels, r * rowBytes, rowBytes);
            bmp.append(stride - rowBytes, '\0');
        }
        pictures.push_back(std::move(bmp));
    } while (at < file.size());
    return pictures;
}

} // namespace tarn
