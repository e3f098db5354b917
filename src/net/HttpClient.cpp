/*
 * Runs HTTP GET and form POST requests through libcurl, each on a fresh easy handle that Perform
 * configures and runs. TTransfer holds the state that ReceiveBody and ReportProgress share during
 * one transfer, while ReceiveHeader fills the response's header list. On the first body chunk,
 * ReceiveBody sends the body either to memory, capped at MaxBodyBytes, or to the caller's
 * BodySink, capped at MaxSinkBytes. Any callback can end the transfer by returning short. Perform
 * then explains the failure in Error and the Aborted and TooLarge flags, and otherwise sets Ok
 * from the FailOnStatus rule.
 */
#include "net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <memory>

namespace tarn {
namespace {

// curl_global_init is not thread-safe; a function-local static runs it exactly once.
bool CurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Under frNotSuccess only 2xx passes, so 302 and 404 both fail. Under frErrorStatus, 302 and 401
// pass while 404 fails. An enum value not listed here counts as failure.
bool StatusFails(THttpFailRule rule, long status) {
    switch (rule) {
    case THttpFailRule::frNotSuccess:
        return status < 200 || status > 299;
    case THttpFailRule::frErrorStatus:
        return status >= 400 && status != 401 && status != 407;
    }
    return true;
}

// The state one transfer's callbacks share.
struct TTransfer {
    CURL* FHandle;
    const THttpOptions& FOptions;
    std::string& FBody;
    THttpHeaders& FHeaders;
    // Decided once, on the first body chunk, and kept for the rest of the body.
    enum class TTarget { Undecided, Memory, Sink } FTarget = TTarget::Undecided;
    bool FTooLarge = false;
    bool FAborted = false;
    int64_t FSunk = 0; // body bytes handed to the sink
};

size_t ReceiveBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<TTransfer*>(context);
    const size_t bytes = size * count;
    // Bodies of followed redirects never reach here, so the first chunk decides for the body.
    if (transfer->FTarget == TTransfer::TTarget::Undecided) {
        long status = 0;
        curl_easy_getinfo(transfer->FHandle, CURLINFO_RESPONSE_CODE, &status);
        // OnResponse sees the status and headers before any body byte and may refuse the response.
        // Returning 0 makes curl stop, and FAborted records that the stop was deliberate.
        if (transfer->FOptions.OnResponse &&
            !transfer->FOptions.OnResponse(status, transfer->FHeaders)) {
            transfer->FAborted = true;
            return 0;
        }
        // Only a response whose status passes goes to the sink. An error body stays in memory,
        // where the caller can read it from Body.
        transfer->FTarget =
            transfer->FOptions.BodySink && !StatusFails(transfer->FOptions.FailOnStatus, status)
                ? TTransfer::TTarget::Sink
                : TTransfer::TTarget::Memory;
        // An unknown length stays -1 and passes this check; the per-chunk check below still caps
        // it.
        curl_off_t announced = -1;
        if (transfer->FTarget == TTransfer::TTarget::Sink &&
            curl_easy_getinfo(transfer->FHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                CURLE_OK &&
            announced > transfer->FOptions.MaxSinkBytes) {
            transfer->FTooLarge = true;
            return 0;
        }
    }
    if (transfer->FTarget == TTransfer::TTarget::Sink) {
        // A body without a length, or one that sends more than it announced, ends here.
        if (static_cast<int64_t>(bytes) > transfer->FOptions.MaxSinkBytes - transfer->FSunk) {
            transfer->FTooLarge = true;
            return 0;
        }
        transfer->FSunk += static_cast<int64_t>(bytes);
        if (transfer->FOptions.BodySink(std::string_view(data, bytes)))
            return bytes;
        transfer->FAborted = true;
        return 0; // anything short of bytes makes curl abort the transfer
    }
    // Body only grows while it stays within the limit, so this subtraction never wraps.
    if (bytes > transfer->FOptions.MaxBodyBytes - transfer->FBody.size()) {
        transfer->FTooLarge = true;
        return 0;
    }
    transfer->FBody.append(data, bytes);
    return bytes;
}

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    // For " text/html \r\n" this gives "text/html".
    return std::string(text.substr(first, last - first + 1));
}

// Keeps the header lines of the latest response: a status line starts a new response, so a
// followed redirect's lines do not linger.
size_t ReceiveHeader(char* data, size_t size, size_t count, void* context) {
    auto* headers = static_cast<THttpHeaders*>(context);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    // Each status line, including the one after a followed redirect, clears the earlier response's
    // headers.
    if (line.starts_with("HTTP/")) {
        headers->clear();
        return bytes;
    }
    // Lines without a colon, such as the empty line ending the headers, are skipped.
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos)
        headers->emplace_back(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
    return bytes;
}

int ReportProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
                   curl_off_t) {
    auto* transfer = static_cast<TTransfer*>(context);
    // Any nonzero return makes curl abort the transfer.
    if (transfer->FOptions.OnProgress(static_cast<uint64_t>(downloaded),
                                      static_cast<uint64_t>(downloadTotal)))
        return 0;
    transfer->FAborted = true;
    return 1;
}

using TEasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using THeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Runs a request that the caller has set the method of.
THttpResponse Perform(CURL* handle, const std::string& url, const THttpOptions& options) {
    THttpResponse response;
    // The transfer writes straight into response's Body and Headers, which live until Perform
    // returns.
    TTransfer transfer{handle, options, response.Body, response.Headers};
    char detail[CURL_ERROR_SIZE] = {};

    THeaderList headers(nullptr, &curl_slist_free_all);
    for (const auto& line : options.Headers) {
        curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
        if (!longer) {
            response.Error = "out of memory for request headers";
            return response;
        }
        // The appended list starts with the old nodes. Releasing first stops reset from freeing
        // the list that the new head still links to. On failure, the old list is freed by headers
        // itself.
        headers.release();
        headers.reset(longer);
    }

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Curl uses this list during curl_easy_perform, and headers keeps it alive until Perform
    // returns.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // Addresses come from operator lists and servers; neither they nor a redirect may reach
    // local files or other schemes.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, options.FollowRedirects ? 1L : 0L);
    // curl reads a negative limit as "no limit".
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, std::max(options.MaxRedirects, 0L));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, options.TimeoutMs);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, options.LowSpeedBytes);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, options.LowSpeedSeconds);
    // Timeouts through signals are not safe in a threaded program.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ReceiveBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ReceiveHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response.Headers);
    if (options.OnProgress) {
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    }
    // Curl writes a readable reason here on failure, and Error prefers it to the generic text for
    // the code.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);

    const CURLcode result = curl_easy_perform(handle);
    // This is read even after a failure, and it stays 0 when no response arrived.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.Status);
    if (const char* type = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        response.ContentType = type;

    if (result != CURLE_OK) {
        // A partial body is dropped so that a failed request never looks like it has content.
        response.Body.clear();
        response.Aborted = transfer.FAborted;
        response.TooLarge = transfer.FTooLarge;
        // An abort by a callback is reported before a size overrun, so a caller's refusal always
        // reads as "aborted".
        if (transfer.FAborted)
            response.Error = "aborted by the caller";
        else if (transfer.FTooLarge)
            response.Error = "body larger than " +
                             std::to_string(transfer.FTarget == TTransfer::TTarget::Sink
                                                ? options.MaxSinkBytes
                                                : options.MaxBodyBytes) +
                             " bytes";
        else
            response.Error = *detail ? detail : curl_easy_strerror(result);
        return response;
    }
    // A transfer that completes can still fail by status, for example 404 under either rule.
    response.Ok = !StatusFails(options.FailOnStatus, response.Status);
    if (!response.Ok)
        response.Error = "HTTP status " + std::to_string(response.Status);
    return response;
}

TEasyHandle NewHandle() {
    // This is null when global initialisation failed or curl_easy_init returned null, and callers
    // then answer with CannotStart.
    return TEasyHandle(CurlReady() ? curl_easy_init() : nullptr, &curl_easy_cleanup);
}

THttpResponse CannotStart() {
    THttpResponse response;
    response.Error = "cannot start the HTTP library";
    return response;
}

} // namespace

std::string HeaderValue(const THttpHeaders& headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    return {};
}

THttpResponse HttpGet(const std::string& url, const THttpOptions& options) {
    TEasyHandle easy = NewHandle();
    if (!easy)
        return CannotStart();
    // Makes the handle send a GET request.
    curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
    return Perform(easy.get(), url, options);
}

THttpResponse HttpPost(const std::string& url, const std::string& formBody,
                       const THttpOptions& options) {
    TEasyHandle easy = NewHandle();
    if (!easy)
        return CannotStart();
    // Without a Content-Type line of the caller's, curl sends such a body as
    // application/x-www-form-urlencoded.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(formBody.size()));
    // The size is set first so that curl copies that many bytes instead of measuring up to the
    // first NUL. Because curl keeps its own copy, formBody need not outlive this call.
    curl_easy_setopt(easy.get(), CURLOPT_COPYPOSTFIELDS, formBody.c_str());
    return Perform(easy.get(), url, options);
}

} // namespace tarn
