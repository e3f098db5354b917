#pragma once

#include "net/HttpClient.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tarn {

// Progress of one transfer, read by another thread without a lock.
struct TTransferCounters {
    std::atomic<int64_t> Position = 0; // bytes of the file on disk so far
    std::atomic<int64_t> Total = 0;    // size of the whole file; 0 while unknown
    // Bytes the running response has brought, without what an earlier one left on disk: the
    // measure of this transfer's speed.
    std::atomic<int64_t> Received = 0;
};

struct TResumeOptions {
    // A stalled transfer (less than LowSpeedBytes a second for LowSpeedSeconds) is given up.
    long LowSpeedBytes = kStallBytesPerSecond;
    long LowSpeedSeconds = 30;
    // The largest file accepted: a server that announces or sends more is refused.
    int64_t MaxBytes = settings::kDownloadCeilingBytes;
    long ConnectTimeoutMs = 10000;
    long MaxRedirects = 5;
    std::vector<std::string> Headers; // extra request lines, e.g. the user agent
    // Asked as data arrives; true stops the transfer and keeps the partial file.
    std::function<bool()> Stopped;
    // Told after every block written: the bytes of the file so far and its size (0 while
    // unknown).
    std::function<void(int64_t position, int64_t total)> Progress;
};

enum class TResumeResult { rrComplete, rrFailed, rrStopped };

struct TResumeOutcome {
    TResumeResult Result = TResumeResult::rrFailed;
    long Status = 0;
    std::string Error;
    int WriteError = 0; // the system's error number when the file could not be written
    // The server announced or sent more than the ceiling, or sent more than it announced; what
    // it wrote is deleted, so that a next attempt does not keep a disk full.
    bool Oversized = false;
    std::string Md5; // upper-case hexadecimal MD5 of the complete file, taken while it was written
    bool Complete() const { return Result == TResumeResult::rrComplete; }
};

// Where the validator (ETag, else Last-Modified) of a partial download is kept.
std::string ValidatorPath(const std::string& file);

// Fetches url into file through a TDownloadSink: the bytes gather in a partial file beside it,
// and only a complete transfer replaces file. A partial file is continued when the server
// confirms it is still the same document:
// - with a partial file and its validator, asks for the rest with Range and If-Range;
//   without a validator the file cannot be matched and is fetched again from the start;
// - 206 is appended only when its Content-Range starts at the file's size;
// - 200 truncates the file and writes it from the start;
// - 416 keeps the file only when its size equals the total the server names;
// - a body of any other status never reaches the file.
// A range that does not fit starts the file over once within the call. The partial file and
// its validator stay for the next call when the transfer fails or is stopped, except after an
// oversized answer; a complete file takes the partial file's place and its validator goes. A file
// whose announced size does not fit on the disk is not started (the outcome's WriteError is then
// ENOSPC).
TResumeOutcome DownloadWithResume(const std::string& url, const std::string& file,
                                  TTransferCounters& counters, const TResumeOptions& options = {});

} // namespace tarn
