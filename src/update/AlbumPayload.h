#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Album pictures carry a file in the pixels of 24-bit bitmaps. The top row starts with the
// piece's length L (signed 32-bit little-endian) and two unused bytes; the payload follows, row
// after row (rows in display order, each width * 3 bytes as stored), until L bytes are read.

// Appends the payload of one 24-bit BMP picture to out. false when the bytes are not an
// uncompressed 24-bit bitmap or L does not fit in the picture.
bool AppendPicturePayload(std::string_view bmp, std::string& out);

// Splits a file into 24-bit BMP pictures of the given width that carry it, each at most
// maxHeight rows high. At least one picture, even for an empty file.
std::vector<std::string> EncodeAlbumPictures(std::string_view file, int width, int maxHeight);

} // namespace tarn
