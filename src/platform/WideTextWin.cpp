/*
 * Converts between UTF-8 and UTF-16 on Windows, each way in two API calls: the first measures the
 * result and the second fills a buffer of exactly that size. Paths, the backslash delimiter and
 * unique name suffixes are built on these conversions.
 */
#include "platform/WideText.h"

#include <windows.h>

#include <random>

namespace tarn {

std::wstring WideFromUtf8(std::string_view utf8) {
    // Empty input is answered at once, without calling the API.
    if (utf8.empty())
        return {};
    // The length is passed explicitly, so the input needs no NUL terminator and the result gets
    // none.
    const int size = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(WideFromUtf8(utf8));
}

std::string WithDelimiter(std::string folder) {
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return folder;
}

std::string UniqueNameSuffix() {
    // thread_local gives each thread its own generator, seeded once from random_device, the tick
    // count and the thread id, so no lock is needed.
    static thread_local std::mt19937_64 random{std::random_device{}() ^ GetTickCount64() ^
                                               GetCurrentThreadId()};
    // The result takes the form "<process id>-<64-bit random number>", both in decimal.
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(random());
}

} // namespace tarn
