/*
 * Decodes arbitrary content as a server-list cache, and aborts when non-empty decoded text fails
 * to survive encoding and decoding again.
 */
#include "serverlist/ServerListCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    std::string text = tarn::DecodeServerListCache(content);
    // Whatever deciphers must survive being cached again.
    if (!text.empty() && tarn::DecodeServerListCache(tarn::EncodeServerListCache(text)) != text)
        abort();
    return 0;
}
