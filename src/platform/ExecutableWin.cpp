/*
 * Asks the system for the running module's path in UTF-16 and converts it to UTF-8; folders split
 * at either slash or backslash.
 */
#include "platform/Executable.h"

#include "platform/WideText.h"

#include <windows.h>

namespace tarn {

std::string RunningExecutablePath() {
    // Paths may be longer than MAX_PATH; the buffer grows until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means the name was truncated; doubling stops once the
        // buffer reaches 32768 characters.
        if (length < path.size())
            return Utf8FromWide(std::wstring_view(path.data(), length));
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace tarn
