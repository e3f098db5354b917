#include "skin/ComponentStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tarn::skin::TReadResult result = tarn::skin::ReadComponentStream(bytes);
    // A stream read whole writes back to the same bytes.
    if (result.Complete && tarn::skin::WriteComponentStream(result.Root) != bytes)
        abort();
    return 0;
}
