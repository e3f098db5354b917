/*
 * Fuzzes the share-page parsers with arbitrary bytes used as page text, and passes two parse
 * results on to their path builders. Results are discarded, so only crashes count.
 */
#include "update/SharePages.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view page(reinterpret_cast<const char*>(data), size);
    tarn::BaiduDownloadAddress(page);
    tarn::Download360InfoPath(tarn::Parse360Share(page));
    tarn::Download360Address(page);
    tarn::AlbumDetailPath(tarn::AlbumPictureSign(page));
    tarn::AlbumPictureAddresses(page);
    return 0;
}
