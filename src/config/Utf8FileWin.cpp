#include "config/Utf8Path.h"

#include <stdio.h>

namespace tarn {

// The narrow fopen takes the ANSI code page.
std::FILE* OpenUtf8File(const std::string& path, const char* mode) {
    const std::string narrowMode(mode);
    return _wfopen(Utf8Path(path).c_str(),
                   std::wstring(narrowMode.begin(), narrowMode.end()).c_str());
}

} // namespace tarn
