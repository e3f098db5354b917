// Fetches one URL into one file with the launcher's resumable download, as the update worker
// does, and prints what the benchmark script compares with curl:
//   bytes=N seconds=S idle_kib=K peak_kib=P
// idle_kib is the resident memory just before the transfer, peak_kib the most it reached.
#include "ProcessMemory.h"
#include "update/ResumeDownload.h"

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: %s URL FILE\n"
                     "Downloads URL into FILE, continuing FILE when it is a partial "
                     "download, and prints the figures.\n",
                     argv[0]);
        return argc == 2 ? 0 : 2;
    }
    tarn::TTransferCounters counters;
    const int64_t idle = tarn::bench::ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    const tarn::TResumeOutcome outcome = tarn::DownloadWithResume(argv[1], argv[2], counters);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (!outcome.Complete()) {
        std::fprintf(stderr, "download failed: status %ld %s\n", outcome.Status,
                     outcome.Error.c_str());
        return 1;
    }
    std::printf("bytes=%lld seconds=%.3f idle_kib=%lld peak_kib=%lld\n",
                static_cast<long long>(counters.Position.load()), seconds.count(),
                static_cast<long long>(idle),
                static_cast<long long>(tarn::bench::PeakResidentKiB()));
    return 0;
}
