#pragma once

#include <string>
#include <string_view>

namespace tarn::skin {

// Whether an image file of a kind that skins carry (PNG, GIF, JPEG, BMP, icon) will decode,
// checked without a graphics library: its structure is walked to the end, and a PNG's pixel
// data are inflated and measured. A cut file, a damaged chunk or data that stop short are
// found; wrong colours inside well-formed data are not. Empty when the image is whole,
// otherwise what is wrong with it.
std::string ImageDefect(std::string_view image);

} // namespace tarn::skin
