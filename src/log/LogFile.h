#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace tarn {

// Appends lines to a file; when the file has grown past the limit it becomes path + ".1"
// (replacing the older one) and a new file starts. Writing never throws, and a failure to
// write only loses the line.
class TLogFile {
public:
    TLogFile(std::string path, uint64_t maxBytes);

    void Write(std::string_view line) noexcept;

    const std::string& Path() const { return FPath; }

private:
    std::mutex FLock;
    std::string FPath;
    uint64_t FMaxBytes;
};

} // namespace tarn
