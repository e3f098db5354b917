/*
 * Fuzzes the version-string reader on arbitrary bytes, once for each of two keys.
 */
#include "launch/VersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    tarn::ReadVersionString(file, "FileDescription");
    // The first read may leave eof or fail set and the position moved, so clearing and rewinding
    // lets the second read see the whole input.
    file.clear();
    file.seekg(0);
    tarn::ReadVersionString(file, "FileVersion");
    return 0;
}
