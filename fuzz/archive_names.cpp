#include "update/Archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// A name that passes the check must stay inside the target folder. ("C:" after a "./" is an
// ordinary folder name here.)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view stored(reinterpret_cast<const char*>(data), size);
    auto name = tarn::SafeEntryName(stored);
    if (!name)
        return 0;
    std::string_view rest = *name;
    if (rest.starts_with('/') || rest.find('\\') != std::string_view::npos)
        abort();
    while (!rest.empty()) {
        size_t end = rest.find('/');
        std::string_view part = rest.substr(0, end);
        if (part == "..")
            abort();
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 0;
}
