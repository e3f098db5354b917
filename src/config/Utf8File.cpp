/*
 * Opens a UTF-8 path by passing it to std::fopen unchanged.
 */
#include "config/Utf8Path.h"

namespace tarn {

std::FILE* OpenUtf8File(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

} // namespace tarn
