#include "log/LogText.h"

#include "log/LogFile.h"
#include "platform/UserFolders.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tarn {
namespace {

constexpr uint64_t kLogRotateBytes = 512 * 1024;

TLogFile* ProcessLog() {
    static TLogFile* log = [] {
        std::string folder = UserPrivateFolder();
        return folder.empty() ? nullptr : new TLogFile(folder + "tarnwick.log", kLogRotateBytes);
    }();
    return log;
}

} // namespace

void LogText(std::string_view line) noexcept {
    try {
        if (TLogFile* log = ProcessLog())
            log->Write(line);
    } catch (...) {
    }
}

void LogFormat(const char* format, ...) noexcept {
    try {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        int length = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (length >= 0) {
            std::vector<char> line(static_cast<size_t>(length) + 1);
            std::vsnprintf(line.data(), line.size(), format, again);
            LogText(std::string_view(line.data(), static_cast<size_t>(length)));
        }
        va_end(again);
    } catch (...) {
    }
}

} // namespace tarn
