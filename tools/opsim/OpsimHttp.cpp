/*
 * Serves the scenario's HTTP routes and download files on a loopback port from a server thread.
 * Start binds the port, rewrites every route body once with this server's origin (sealing it where
 * asked) and waits until the accept loop runs. Each GET request goes to the download host first,
 * then to the route table, where the route's failure mode, its signature check and then either the
 * prepared body or a live file read anew decide the answer. Stop shares FStopMutex, FStopping and
 * FStopSignal with the "slow" wait, so stopping wakes delayed requests before the thread is
 * joined.
 */
#include "OpsimHttp.h"

#include "OpsimOutput.h"
#include "config/Base64.h"
#include "config/SealedText.h"
#include "config/Utf8Path.h"
#include "platform/CodePage.h"
#include "serverlist/Signing.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <httplib.h>

namespace tarn {
namespace {

// The body of the "html" failure; it is given no status of its own.
constexpr char kMaintenancePage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>维护中</title></head>\n"
    "<body><h1>服务器维护中</h1><p>请稍后再试。</p></body></html>\n";

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // The search resumes after the inserted text, so a replacement that contains the placeholder
    // is not replaced again.
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// A body as served: the placeholder filled in, and sealed when the route asks (sealed lists are
// read back in the ANSI code page, so they are sealed in it). nullopt when a body to seal is
// not text of that code page.
std::optional<std::string> ServedBody(std::string body, bool seal, const std::string& origin) {
    ReplaceAll(body, kOpsimHttpPlaceholder, origin);
    if (!seal)
        return body;
    // nullopt when the text has characters that the ANSI code page cannot hold.
    const std::optional<std::string> ansi = Utf8ToAnsi(body);
    if (!ansi)
        return std::nullopt;
    // The sealed bytes are Base64 encoded so that the body stays text.
    return Base64Encode(SealText(*ansi));
}

// A list file as it is now; nullopt when it cannot be read or is implausibly large.
std::optional<std::string> ReadListFile(const std::string& path) {
    // The size is checked before reading, so a huge file is never loaded.
    constexpr uintmax_t kMaxListBytes = 16 * 1024 * 1024;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(Utf8Path(path), error);
    if (error || size > kMaxListBytes)
        return std::nullopt;
    std::ifstream in(Utf8Path(path), std::ios::binary);
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reading to the end sets eof together with fail; only a failure without eof counts as an
    // error.
    if (!in && !in.eof())
        return std::nullopt;
    return content;
}

std::optional<int64_t> ParseTime(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "", "12x" and "+12" all give nullopt.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The signature the launcher puts on this path at time t, taken from the address its own
// signing code builds.
std::string ExpectedSign(const std::string& path, TOpsimSigning signing, int64_t t) {
    std::string address;
    // Gateway addresses are built from path and time alone; the other two kinds differ only in the
    // service path.
    if (signing == TOpsimSigning::Gateway)
        address = GatewayQueryAddress(path, t);
    else
        address = SignedListAddress(
            path, signing == TOpsimSigning::ModList ? kModListServicePath : kServerListServicePath,
            t);
    // Takes the value after the last "&sign=" up to the next '&', or to the end when there is
    // none.
    const size_t start = address.rfind("&sign=") + 6;
    return address.substr(start, address.find('&', start) - start);
}

// Why a signed request is refused; empty when it passes.
std::string SigningFault(const httplib::Request& request, TOpsimSigning signing, int64_t window) {
    // A missing "time" parameter reads as empty text and gives "no time".
    const std::optional<int64_t> t = ParseTime(request.get_param_value("time"));
    if (!t)
        return "no time";
    // Example: a clock of 1000000 and a window of 86400 accept times from 913600 to 1086400, both
    // included.
    if (*t < SigningClock() - window || *t > SigningClock() + window)
        return "time out of range";
    // The signature is recomputed from the request's path and the time the request itself claims.
    if (request.get_param_value("sign") != ExpectedSign(request.path, signing, *t))
        return "bad sign";
    return {};
}

} // namespace

// The routes are copied, so that Start can rewrite their bodies without touching the scenario.
TOpsimHttp::TOpsimHttp(const TOpsimScenario& scenario)
    : FRoutes(scenario.Routes), FDownloads(scenario.Downloads), FRequestedPort(scenario.HttpPort),
      FServer(std::make_unique<httplib::Server>()) {}

TOpsimHttp::~TOpsimHttp() {
    Stop();
}

bool TOpsimHttp::Start(std::string& why) {
    // Port 0 lets the server pick a free port; a failed bind to a fixed port sets -1, so the check
    // below covers both cases.
    if (FRequestedPort == 0)
        FPort = FServer->bind_to_any_port("127.0.0.1");
    else
        FPort = FServer->bind_to_port("127.0.0.1", FRequestedPort) ? FRequestedPort : -1;
    if (FPort <= 0) {
        why = "cannot listen on 127.0.0.1:" + std::to_string(FRequestedPort);
        return false;
    }
    // Set before the bodies are filled, because they embed it.
    FOrigin = "http://127.0.0.1:" + std::to_string(FPort);
    // The scenario's own documents were checked when it was read.
    for (auto& [path, route] : FRoutes)
        route.Body = ServedBody(route.Body, route.Seal, FOrigin).value_or(std::string());
    // Short, so that stopping does not wait long for idle kept-alive connections.
    FServer->set_keep_alive_timeout(2);
    // One GET handler for every path; routes that other services add through Server() are outside
    // it.
    FServer->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Answer(request, response);
    });
    // Prints one line for each request, with its status.
    FServer->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        PrintOpsimLine("http " + request.method + " " +
                       (request.target.empty() ? request.path : request.target) + " " +
                       std::to_string(response.status));
    });
    // listen_after_bind runs the accept loop on this thread until stop() is called.
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    // stop() does nothing until the accept loop runs.
    while (!FServer->is_running())
        std::this_thread::yield();
    return true;
}

void TOpsimHttp::Stop() {
    // Stop before Start, or a second Stop, does nothing, because the thread is not joinable then.
    if (!FThread.joinable())
        return;
    {
        // Set under the mutex, so that a waiting slow request cannot miss the change between its
        // predicate check and its wait.
        std::lock_guard lock(FStopMutex);
        FStopping = true;
    }
    // Slow requests wake first, so the join does not wait out their delays.
    FStopSignal.notify_all();
    FServer->stop();
    FThread.join();
}

void TOpsimHttp::Answer(const httplib::Request& request, httplib::Response& response) {
    // A download path takes precedence over a route with the same path.
    if (FDownloads.Answer(request, response))
        return;
    const auto found = FRoutes.find(request.path);
    if (found == FRoutes.end()) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    const TOpsimRoute& route = found->second;
    switch (route.Failure) {
    // 503 with no body.
    case TOpsimFailure::Down:
        response.status = 503;
        return;
    case TOpsimFailure::Status500:
        response.status = 500;
        response.set_content("internal error", "text/plain");
        return;
    case TOpsimFailure::Html:
        response.set_content(kMaintenancePage, "text/html; charset=utf-8");
        return;
    // Waits DelayMs or until Stop, then goes on to serve normally, signature check included.
    case TOpsimFailure::Slow: {
        std::unique_lock lock(FStopMutex);
        FStopSignal.wait_for(lock, std::chrono::milliseconds(route.DelayMs),
                             [this] { return FStopping; });
        break;
    }
    case TOpsimFailure::None:
        break;
    }
    // Checked only after the failure mode, so down, 500 and html routes answer without a
    // signature.
    if (route.Signing != TOpsimSigning::None) {
        const std::string fault = SigningFault(request, route.Signing, kSigningWindowSeconds);
        if (!fault.empty()) {
            response.status = 403;
            response.set_content(fault, "text/plain");
            return;
        }
    }
    // Without a live file, the body prepared in Start is served.
    if (route.LiveFile.empty()) {
        response.set_content(route.Body, route.ContentType);
        return;
    }
    // Read and filled on every request, so a test can change the list between requests; an
    // unreadable, oversized or unsealable file gives 500.
    const std::optional<std::string> file = ReadListFile(route.LiveFile);
    const std::optional<std::string> body =
        file ? ServedBody(*file, route.Seal, FOrigin) : std::nullopt;
    if (!body) {
        response.status = 500;
        response.set_content("cannot serve " + route.LiveFile, "text/plain");
        return;
    }
    response.set_content(*body, route.ContentType);
}

} // namespace tarn
