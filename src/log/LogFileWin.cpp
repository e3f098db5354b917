#include "log/LogFile.h"
#include "platform/WideText.h"

#include <windows.h>

namespace tarn {

TLogFile::TLogFile(std::string path, uint64_t maxBytes)
    : FPath(std::move(path)), FMaxBytes(maxBytes) {}

void TLogFile::Write(std::string_view line) noexcept {
    try {
        std::lock_guard guard(FLock);
        const std::wstring path = WideFromUtf8(FPath);
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) &&
            ((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow) >= FMaxBytes)
            MoveFileExW(path.c_str(), WideFromUtf8(FPath + ".1").c_str(),
                        MOVEFILE_REPLACE_EXISTING);
        // Append-only access makes every write land at the end, whoever else appends; the
        // sharing flags let other launchers write and the file be rotated meanwhile.
        const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        std::string text(line);
        text += '\n';
        // One write call per line keeps lines of different threads and processes whole.
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    } catch (...) {
        // Losing a diagnostic line is better than disturbing the caller.
    }
}

} // namespace tarn
