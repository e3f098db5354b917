#pragma once

#include <string>

namespace tarn {

// The 360 cloud-disk service host: $TARN_360_URL when set to an http or https address, else the
// build setting. No trailing '/'.
std::string CloudDisk360Host();

// The album service host: $TARN_ALBUM_URL when set to an http or https address, else the build
// setting. No trailing '/'.
std::string AlbumHost();

} // namespace tarn
