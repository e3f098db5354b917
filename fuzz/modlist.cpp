/*
 * Feeds arbitrary bytes to the mod info parser with game type Legacy, checking nothing but that it
 * returns.
 */
#include "serverlist/Modinfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarn::TModinfo mod;
    std::string gameType = "Legacy";
    mod.InitModinfo(std::string(reinterpret_cast<const char*>(data), size), gameType);
    return 0;
}
