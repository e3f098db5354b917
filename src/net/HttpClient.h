#pragma once

#include <cstddef>
#include <string>

namespace tarn {

struct THttpResponse {
    bool Ok = false;  // the transfer completed with a 2xx status
    long Status = 0;  // status of the last response; 0 when none arrived
    std::string Body; // empty when the transfer failed
    std::string ContentType;
    std::string Error; // why Ok is false
};

struct THttpOptions {
    long TimeoutMs = 15000; // the whole transfer, redirects included; 0 waits forever
    size_t MaxBodyBytes = 8 * 1024 * 1024;
    long MaxRedirects = 5;
};

// GET of an http or https address, following redirects to http and https only. Blocks until
// the transfer ends, so it runs on a worker thread; safe to call from several at once.
THttpResponse HttpGet(const std::string& url, const THttpOptions& options = {});

} // namespace tarn
