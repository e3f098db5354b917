/*
 * Feeds arbitrary bytes to the appended-data readers as an in-memory file, and aborts when the
 * located layout names an offset outside it.
 */
#include "config/AppendedData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto fileSize = static_cast<int64_t>(size);
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    tarn::ReadCertificateTable(file);
    // Clearing the stream's fail and eof bits lets the next reader start from a usable stream.
    file.clear();
    tarn::FindTrailer(file);
    file.clear();
    // Whatever the layout names must lie inside the file.
    if (auto layout = tarn::LocateAppendedData(file)) {
        for (int64_t offset :
             {layout->D, layout->RecordOffset, layout->Kit32Offset, layout->Kit64Offset})
            if (offset < 0 || offset > fileSize)
                abort();
    }
    return 0;
}
