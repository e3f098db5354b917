#include "log/LogFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

TLogFile::TLogFile(std::string path, uint64_t maxBytes)
    : FPath(std::move(path)), FMaxBytes(maxBytes) {}

void TLogFile::Write(std::string_view line) noexcept {
    try {
        std::lock_guard guard(FLock);
        struct stat info {};
        if (stat(FPath.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) >= FMaxBytes)
            std::rename(FPath.c_str(), (FPath + ".1").c_str());
        int fd = open(FPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        std::string text(line);
        text += '\n';
        // One write call per line keeps lines of different threads and processes whole.
        [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
        close(fd);
    } catch (...) {
        // Losing a diagnostic line is better than disturbing the caller.
    }
}

} // namespace tarn
