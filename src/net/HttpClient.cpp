#include "net/HttpClient.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace tarn {
namespace {

// curl_global_init is not thread-safe; a function-local static runs it exactly once.
bool CurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct TBodySink {
    std::string* FBody;
    size_t FLimit;
    bool FTooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<TBodySink*>(context);
    const size_t bytes = size * count;
    if (bytes > sink->FLimit - sink->FBody->size()) {
        sink->FTooLarge = true;
        return 0; // anything short of bytes makes curl abort the transfer
    }
    sink->FBody->append(data, bytes);
    return bytes;
}

using TEasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

} // namespace

THttpResponse HttpGet(const std::string& url, const THttpOptions& options) {
    THttpResponse response;
    TEasyHandle easy(CurlReady() ? curl_easy_init() : nullptr, &curl_easy_cleanup);
    if (!easy) {
        response.Error = "cannot start the HTTP library";
        return response;
    }
    CURL* handle = easy.get();
    TBodySink sink{&response.Body, options.MaxBodyBytes};
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Addresses come from operator lists and servers; neither they nor a redirect may reach
    // local files or other schemes.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    // curl reads a negative limit as "no limit".
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, std::max(options.MaxRedirects, 0L));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, options.TimeoutMs);
    // Timeouts through signals are not safe in a threaded program.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);

    const CURLcode result = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.Status);
    if (const char* type = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        response.ContentType = type;

    if (result != CURLE_OK) {
        response.Body.clear();
        if (sink.FTooLarge)
            response.Error = "body larger than " + std::to_string(options.MaxBodyBytes) + " bytes";
        else if (result == CURLE_OPERATION_TIMEDOUT)
            response.Error = "timed out after " + std::to_string(options.TimeoutMs) + " ms";
        else
            response.Error = *detail ? detail : curl_easy_strerror(result);
        return response;
    }
    response.Ok = response.Status >= 200 && response.Status < 300;
    if (!response.Ok)
        response.Error = "HTTP status " + std::to_string(response.Status);
    return response;
}

} // namespace tarn
