#include "skin/Picture.h"

#include "skin/ImageCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tarn::skin::SniffImage(bytes);
    // Whether a picture decodes is asked of the operator's files; it must end on any bytes.
    tarn::skin::ImageDefect(bytes);
    if (auto image = tarn::skin::ExtractPictureBytes(bytes)) {
        if (!tarn::skin::SniffImage(*image))
            abort();
    }
    // An image stored as a picture comes back out unchanged.
    if (auto stored = tarn::skin::StorePicture(bytes)) {
        auto back = tarn::skin::ExtractPictureBytes(*stored);
        if (!back || *back != bytes)
            abort();
    }
    return 0;
}
