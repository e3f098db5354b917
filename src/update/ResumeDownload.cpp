/*
 * Downloads a URL into a file so that a broken transfer can be continued. The bytes go to a
 * partial file through TDownloadSink, and a validator file beside the target keeps the ETag or
 * Last-Modified of the response that began it. DownloadWithResume runs at most two attempts. Each
 * attempt asks for the rest with Range and If-Range when a partial file and a validator both
 * exist. It takes a 206 that continues at the partial size or a 200 that starts afresh, checks the
 * size against the ceiling and the free disk, streams chunks while updating the shared counters,
 * and commits the file once it is complete.
 */
#include "update/ResumeDownload.h"

#include "config/Utf8Path.h"
#include "platform/Files.h"
#include "update/DownloadSink.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace tarn {
namespace {

// Only the first byte position and the total are kept; the last position is not read.
struct TContentRange {
    int64_t First = -1; // -1 for "*"
    int64_t Total = -1; // -1 for "*"
};

// The whole text must be a non-negative decimal: "", "12x" and "-5" all give nullopt.
std::optional<int64_t> Number(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// "bytes FIRST-LAST/TOTAL" or "bytes */TOTAL".
std::optional<TContentRange> ParseContentRange(std::string_view text) {
    if (!text.starts_with("bytes "))
        return std::nullopt;
    text.remove_prefix(6);
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    TContentRange range;
    const std::string_view span = text.substr(0, slash);
    const std::string_view total = text.substr(slash + 1);
    if (total != "*") {
        const std::optional<int64_t> value = Number(total);
        if (!value)
            return std::nullopt;
        range.Total = *value;
    }
    if (span != "*") {
        const size_t dash = span.find('-');
        const std::optional<int64_t> first =
            dash == std::string_view::npos ? std::nullopt : Number(span.substr(0, dash));
        if (!first)
            return std::nullopt;
        range.First = *first;
    }
    return range;
}

// The trailing newline that SaveValidator writes is stripped; a missing file gives an empty
// validator, which rules out resuming.
std::string ReadValidator(const std::string& file) {
    std::optional<std::string> text = ReadWholeFile(ValidatorPath(file));
    if (!text)
        return {};
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
        text->pop_back();
    return *text;
}

void SaveValidator(const std::string& file, const THttpHeaders& headers) {
    std::string validator = HeaderValue(headers, "ETag");
    // A weak ETag may not be used with If-Range; Last-Modified serves then.
    if (validator.empty() || validator.starts_with("W/"))
        validator = HeaderValue(headers, "Last-Modified");
    std::error_code ignored;
    // A value with a line break would break the header line it is sent in. Such a value, like a
    // missing one, deletes the validator, so the partial file will not be continued.
    if (validator.empty() || validator.find_first_of("\r\n") != std::string::npos)
        std::filesystem::remove(Utf8Path(ValidatorPath(file)), ignored);
    else
        WriteFileAtomically(ValidatorPath(file), validator + "\n", 0600);
}

// atStartOver asks DownloadWithResume for one more attempt, with the partial file and validator
// dropped.
enum class TAttempt { atDone, atStartOver, atFailed, atStopped };

// A whole file replaces the target; its validator served only the partial file.
bool Finish(TDownloadSink& sink, TResumeOutcome& outcome) {
    if (!sink.Commit()) {
        outcome.WriteError = sink.Error();
        outcome.Error = "cannot write " + sink.Target() + ": " + std::strerror(sink.Error());
        return false;
    }
    outcome.Md5 = sink.Md5();
    std::error_code ignored;
    std::filesystem::remove(Utf8Path(ValidatorPath(sink.Target())), ignored);
    return true;
}

// One request. startOver drops what is on disk first.
TAttempt Attempt(const std::string& url, const std::string& file, TTransferCounters& counters,
                 const TResumeOptions& options, bool startOver, TResumeOutcome& outcome) {
    std::error_code ignored;
    TDownloadSink sink(file);
    if (startOver) {
        std::filesystem::remove(Utf8Path(ValidatorPath(file)), ignored);
        sink.Discard();
    }
    const int64_t size = sink.PartialSize();
    const std::string validator = ReadValidator(file);
    // Resuming needs both: 3000 bytes on disk with a validator send "Range: bytes=3000-", while
    // bytes without a validator are rewritten from the start.
    const bool resume = size > 0 && !validator.empty();

    THttpOptions http;
    http.TimeoutMs = 0; // large files: only a stall ends a transfer
    http.ConnectTimeoutMs = options.ConnectTimeoutMs;
    http.LowSpeedBytes = options.LowSpeedBytes;
    http.LowSpeedSeconds = options.LowSpeedSeconds;
    http.MaxRedirects = options.MaxRedirects;
    http.Headers = options.Headers;
    if (resume) {
        http.Headers.push_back("Range: bytes=" + std::to_string(size) + "-");
        // If-Range makes a server whose copy has changed send the whole file with 200, which is
        // handled as a fresh start.
        http.Headers.push_back("If-Range: " + validator);
    }
    // Error bodies stay in memory and are only logged; keep them small.
    http.MaxBodyBytes = 64 * 1024;

    http.MaxSinkBytes = options.MaxBytes;

    std::string refusal;
    // The system's reason goes along, so that a full disk can be told apart.
    const auto refuseWrite = [&] {
        outcome.WriteError = sink.Error();
        refusal = "cannot write " + file + ": " + std::strerror(sink.Error());
    };
    const auto refuseSize = [&](const std::string& why) {
        outcome.Oversized = true;
        refusal = why;
    };
    // The whole file's announced size must be within the ceiling, and what it still needs on top
    // of what is on disk must fit there.
    const auto admit = [&](int64_t total) {
        // Example: with 20 MB on disk and 50 MB announced, 30 MB must be free. An unknown free
        // size skips that check, and an unknown total of 0 passes both checks.
        if (total > options.MaxBytes) {
            refuseSize(file + ": the server announces " + std::to_string(total) +
                       " bytes, more than the " + std::to_string(options.MaxBytes) + " accepted");
            return false;
        }
        const std::optional<int64_t> free = FreeDiskBytes(file);
        if (free && total - size > *free) {
            outcome.WriteError = ENOSPC;
            refusal = file + ": " + std::to_string(total - size) + " bytes needed, " +
                      std::to_string(*free) + " free on the disk";
            return false;
        }
        return true;
    };
    // Decides from the status and headers where the body goes; a false return comes with a refusal
    // text.
    http.OnResponse = [&](long status, const THttpHeaders& headers) {
        if (status == 206) {
            const std::optional<TContentRange> range =
                ParseContentRange(HeaderValue(headers, "Content-Range"));
            // A 206 that was not asked for, or that starts anywhere but at the partial size, leads
            // to a start over.
            if (!resume || !range || range->First != size) {
                refusal = "range does not continue the file";
                return false;
            }
            if (!admit(range->Total))
                return false;
            // Continuing hashes the bytes already on disk first; whether that worked is checked
            // below through IsOpen.
            sink.Open(true);
            counters.Position = size;
            // A "*" total is stored as 0, meaning unknown.
            counters.Total = range->Total > 0 ? range->Total : 0;
        } else if (status == 200) {
            const int64_t total = Number(HeaderValue(headers, "Content-Length")).value_or(0);
            if (!admit(total))
                return false;
            sink.Open(false);
            // The new body's validator replaces the old one, so a break in this transfer can be
            // continued.
            SaveValidator(file, headers);
            counters.Position = 0;
            counters.Total = total;
        } else {
            return true; // not a body for the file: it stays in memory
        }
        // Received counts only this response's bytes, while Position also includes what was
        // already on disk.
        counters.Received = 0;
        if (!sink.IsOpen()) {
            refuseWrite();
            return false;
        }
        return true;
    };
    http.BodySink = [&](std::string_view chunk) {
        const int64_t after = counters.Position + static_cast<int64_t>(chunk.size());
        // Example: Total 5000, Position 4990 and a 20-byte chunk make 5010, which is refused as
        // more than announced.
        if (counters.Total > 0 && after > counters.Total) {
            refuseSize(file + ": the server sends more than the " + std::to_string(counters.Total) +
                       " bytes it announced");
            return false;
        }
        if (after > options.MaxBytes) {
            refuseSize(file + ": the server sends more than the " +
                       std::to_string(options.MaxBytes) + " bytes accepted");
            return false;
        }
        if (!sink.Write(chunk)) {
            refuseWrite();
            return false;
        }
        counters.Position += static_cast<int64_t>(chunk.size());
        counters.Received += static_cast<int64_t>(chunk.size());
        if (options.Progress)
            options.Progress(counters.Position, counters.Total);
        return true;
    };
    // Returns false once Stopped reports true.
    http.OnProgress = [&](uint64_t, uint64_t) { return !(options.Stopped && options.Stopped()); };

    const THttpResponse response = HttpGet(url, http);
    const bool opened = sink.IsOpen();
    // Closing here puts the last buffered bytes on disk before the outcome is judged; Finish's
    // Commit then reuses this close's result.
    if (opened && !sink.Close() && refusal.empty())
        refuseWrite();
    outcome.Status = response.Status;
    if (response.TooLarge && refusal.empty())
        refuseSize(file + ": " + response.Error);
    // Oversize is checked before a stop, so a partial file that is too large is always removed.
    if (outcome.Oversized) {
        // Kept, it would be continued and refused again at every start while it fills the disk.
        sink.Discard();
        std::filesystem::remove(Utf8Path(ValidatorPath(file)), ignored);
        outcome.Error = refusal;
        return TAttempt::atFailed;
    }
    if (options.Stopped && options.Stopped()) {
        outcome.Error = "stopped";
        return TAttempt::atStopped;
    }
    if (!refusal.empty()) {
        outcome.Error = refusal;
        // A refusal whose text begins with "range", as the one for a 206 that does not continue
        // the file does, earns a start over; write and space refusals fail.
        return refusal.starts_with("range") ? TAttempt::atStartOver : TAttempt::atFailed;
    }
    if (response.Status == 416) {
        const std::optional<TContentRange> range =
            ParseContentRange(HeaderValue(response.Headers, "Content-Range"));
        if (resume && range && range->Total == size) {
            counters.Position = size;
            counters.Total = size;
            // The partial file is whole already; it is read once for its digest.
            sink.Open(true);
            return Finish(sink, outcome) ? TAttempt::atDone : TAttempt::atFailed;
        }
        outcome.Error = "range not satisfiable";
        // Any other 416 drops the partial file and the validator for a second try.
        return TAttempt::atStartOver;
    }
    if (!response.Ok) {
        outcome.Error = response.Error;
        return TAttempt::atFailed;
    }
    if (response.Status == 200 && !opened) {
        // An empty 200 body never opened the file: the document is empty now.
        sink.Open(false);
        counters.Position = 0;
        counters.Total = 0;
        return Finish(sink, outcome) ? TAttempt::atDone : TAttempt::atFailed;
    }
    // With a known total, a transfer that ended short fails and leaves the partial file for the
    // next start.
    if (counters.Total > 0 && counters.Position != counters.Total) {
        outcome.Error = "transfer ended before the end of the file";
        return TAttempt::atFailed;
    }
    // An unknown total becomes the final position.
    counters.Total = counters.Position.load();
    return Finish(sink, outcome) ? TAttempt::atDone : TAttempt::atFailed;
}

} // namespace

// The validator file sits beside the target, as the partial file does.
std::string ValidatorPath(const std::string& file) {
    return file + ".validator";
}

// Two rounds are the limit: a second atStartOver also ends in rrFailed and keeps that round's
// error text.
TResumeOutcome DownloadWithResume(const std::string& url, const std::string& file,
                                  TTransferCounters& counters, const TResumeOptions& options) {
    TResumeOutcome outcome;
    bool startOver = false;
    for (int round = 0; round < 2; ++round) {
        switch (Attempt(url, file, counters, options, startOver, outcome)) {
        case TAttempt::atDone:
            outcome.Result = TResumeResult::rrComplete;
            // Clears any error text left by a first round that started over.
            outcome.Error.clear();
            return outcome;
        case TAttempt::atStopped:
            outcome.Result = TResumeResult::rrStopped;
            return outcome;
        case TAttempt::atFailed:
            outcome.Result = TResumeResult::rrFailed;
            return outcome;
        case TAttempt::atStartOver:
            startOver = true;
            break;
        }
    }
    outcome.Result = TResumeResult::rrFailed;
    return outcome;
}

} // namespace tarn
