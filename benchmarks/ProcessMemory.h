#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace tarn::bench {

// Resident memory of this process now, in KiB (VmRSS), 0 when it cannot be read.
inline int64_t ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}

// The most resident memory this process has had, in KiB.
inline int64_t PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace tarn::bench
