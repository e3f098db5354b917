#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace tarn {

// One file of the download host, read from disk at every request so that a test may change it
// between requests, with the faults the scenario asks for.
struct TOpsimDownload {
    std::string File;          // path on disk
    bool IgnoreRanges = false; // answer every request with the whole file and 200
    int64_t DropAfter = -1;    // cut the connection after this many body bytes ...
    int DropTimes = 1;         // ... in this many responses
    bool Answer416 = false;    // answer every range request with 416
    int64_t RateBytes = 0;     // bytes a second; 0 is as fast as possible
    bool Html = false;         // answer with an HTML error page and status 502
    bool Validators = true;    // send ETag and Last-Modified
};

// Reads the scenario's "downloads" section: path -> {"file", "ignoreRanges", "dropAfter",
// "dropTimes", "answer416", "rateBytes", "html", "validators"}; files are relative to folder.
// nullopt with the reason when the section is wrong.
std::optional<std::map<std::string, TOpsimDownload>>
ReadOpsimDownloads(const nlohmann::ordered_json& section, const std::string& folder,
                   std::string& why);

// Serves the download files with byte ranges (one range, If-Range honoured), ETag and
// Last-Modified.
class TOpsimDownloadHost {
public:
    explicit TOpsimDownloadHost(std::map<std::string, TOpsimDownload> files)
        : FFiles(std::move(files)) {}

    // true when the path is one of the host's files and the response is filled.
    bool Answer(const httplib::Request& request, httplib::Response& response);

private:
    std::map<std::string, TOpsimDownload> FFiles;
    std::mutex FDropLock;
    std::map<std::string, int> FDropped; // responses cut so far, by path
};

} // namespace tarn
