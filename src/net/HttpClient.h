#pragma once

#include "config/TarnSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn {

// Header lines of one response as (name, value), in arrival order.
using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header of that name (compared without letter case); empty when none.
std::string HeaderValue(const THttpHeaders& headers, std::string_view name);

struct THttpResponse {
    bool Ok = false;  // the transfer completed and the status passed the options' rule
    long Status = 0;  // status of the last response; 0 when none arrived
    std::string Body; // empty when the transfer failed or the body went to a sink
    std::string ContentType;
    std::string Error;     // why Ok is false
    bool Aborted = false;  // a sink or progress callback stopped the transfer
    bool TooLarge = false; // the body was larger than the options allow, announced or sent
    THttpHeaders Headers;  // of the last response (a followed redirect's are dropped)
};

// A transfer that brings less than this many bytes a second for its options' LowSpeedSeconds
// counts as stalled: a service that trickles a byte at a time would otherwise hold a download,
// and the window waiting for it, for ever.
inline constexpr long kStallBytesPerSecond = 1024;

// Which statuses turn a completed transfer into a failure.
enum class THttpFailRule {
    frNotSuccess,  // anything outside 200..299
    frErrorStatus, // 400 and above, except 401 and 407: list requests treat those as answers
};

struct THttpOptions {
    // Time-outs, so that no request hangs forever:
    long TimeoutMs = 15000;        // the whole transfer, redirects included; 0 has no limit
    long ConnectTimeoutMs = 10000; // reaching the server, name lookup included
    // A transfer slower than LowSpeedBytes per second for LowSpeedSeconds is given up, which
    // also ends a stalled download that runs without TimeoutMs.
    long LowSpeedBytes = kStallBytesPerSecond;
    long LowSpeedSeconds = 30;

    bool FollowRedirects = true; // only to http and https
    long MaxRedirects = 5;       // a negative limit counts as 0
    THttpFailRule FailOnStatus = THttpFailRule::frNotSuccess;

    // Extra request lines, each "Name: value"; a line replaces the library's own of that name.
    std::vector<std::string> Headers;

    // Limit of a body kept in memory; a larger one fails the transfer.
    size_t MaxBodyBytes = 8 * 1024 * 1024;
    // Limit of a body handed to BodySink: one that announces more (Content-Length) or sends
    // more fails the transfer, so that no service can fill the disk.
    int64_t MaxSinkBytes = settings::kDownloadCeilingBytes;
    // When set, the body of a response that passes FailOnStatus goes here in chunks instead of
    // into Body, up to MaxSinkBytes; returning false aborts the transfer. An error page still
    // lands in Body, so that a file sink never receives one.
    std::function<bool(std::string_view chunk)> BodySink;
    // Called as the body arrives with the bytes so far and the announced total (0 while
    // unknown); returning false aborts the transfer, which makes it the cancel hook as well.
    std::function<bool(uint64_t done, uint64_t total)> OnProgress;
    // Called once with the final response's status and headers just before its first body
    // chunk, so that a sink can decide where the body goes; returning false aborts the
    // transfer. Not called for a response without a body.
    std::function<bool(long status, const THttpHeaders& headers)> OnResponse;
};

// Requests to http and https addresses with certificate checks on. They block until the
// transfer ends, so they run on a worker thread; safe to call from several threads at once.
THttpResponse HttpGet(const std::string& url, const THttpOptions& options = {});

// POST of a form body, already encoded, as application/x-www-form-urlencoded.
THttpResponse HttpPost(const std::string& url, const std::string& formBody,
                       const THttpOptions& options = {});

} // namespace tarn
