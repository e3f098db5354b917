/*
 * Reads a file's first 64 bytes and calls it a Windows program only when they start with "MZ" and
 * the little-endian offset at 0x3C points to a "PE\0\0" signature; a short, missing or unreadable
 * file counts as native.
 */
#include "platform/ProcessStart.h"

#include <fstream>
#include <string_view>

namespace tarn {

TProgramKind ProgramKindOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char header[64] = {};
    file.read(header, sizeof header);
    if (file.gcount() < static_cast<std::streamsize>(sizeof header) || header[0] != 'M' ||
        header[1] != 'Z')
        return TProgramKind::pkNative;
    uint32_t peAt = 0;
    for (int i = 3; i >= 0; --i)
        peAt = peAt << 8 | static_cast<unsigned char>(header[0x3C + i]);
    char signature[4] = {};
    file.clear();
    file.seekg(peAt);
    file.read(signature, sizeof signature);
    return file && std::string_view(signature, 4) == std::string_view("PE\0\0", 4)
               ? TProgramKind::pkWindows
               : TProgramKind::pkNative;
}

} // namespace tarn
