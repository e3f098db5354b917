#include "log/Mask.h"

#include "log/LogText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// A reply or request text as the log gets it: masked, then made one bounded line. Whatever the
// text, the line holds no control character and no more than the bound and its marker.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string line = tarn::LogLineText("返回: " + tarn::MaskSecretFields(text));
    if (line.size() > tarn::kMaxLogLineBytes + 40)
        abort();
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            abort();
    }
    return 0;
}
