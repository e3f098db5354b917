/*
 * Turns the scenario's "downloads" section into a map from URL path to file settings, then answers
 * requests for those paths with each file read from disk at request time. ReadOpsimDownloads stops
 * at the first bad entry and checks that every file exists. TOpsimDownloadHost::Answer builds ETag
 * and Last-Modified, handles one byte range and If-Range itself, and streams the body through a
 * content provider that can throttle or cut it. The only state shared between requests is
 * FDropped, guarded by FDropLock, which counts the cut responses for each path.
 */
#include "OpsimDownload.h"

#include "config/Utf8Path.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <thread>

namespace tarn {
namespace {

// The body of the "html" fault, sent with status 502 in place of the file.
constexpr char kErrorPage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>502</title></head>\n"
    "<body><h1>Bad Gateway</h1></body></html>\n";
// The largest piece handed to the sink in one provider call; a rate limit makes pieces smaller
// still.
constexpr size_t kChunk = 256 * 1024;

// The IMF-fixdate of a moment ("Sun, 06 Nov 1994 08:49:37 GMT"), in English whatever the locale.
std::string HttpDate(std::chrono::sys_seconds when) {
    using namespace std::chrono;
    // Indexed by weekday::c_encoding, where 0 is Sunday, so the list must start at Sunday.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Flooring to days gives that day's midnight, and the remainder is the time of day; 1994-11-06
    // 08:49:37 splits into the date 1994-11-06 and the time 08:49:37.
    const sys_days day = floor<days>(when);
    const year_month_day date(day);
    const hh_mm_ss time(when - day);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                  kDays[weekday(day).c_encoding()], static_cast<unsigned>(date.day()),
                  kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// "bytes=FIRST-" or "bytes=FIRST-LAST"; nullopt for anything else (several ranges, suffixes).
std::optional<std::pair<int64_t, int64_t>> ParseRange(const std::string& header) {
    // A comma means several ranges, and those are refused as a whole.
    if (!header.starts_with("bytes=") || header.find(',') != std::string::npos)
        return std::nullopt;
    // 6 is the length of "bytes=".
    const std::string span = header.substr(6);
    const size_t dash = span.find('-');
    // A dash in first place is a suffix range such as "bytes=-500", which is not supported.
    if (dash == std::string::npos || dash == 0)
        return std::nullopt;
    int64_t first = 0;
    // -1 marks an open end, which Answer reads as the last byte: "bytes=100-" gives (100, -1) and
    // "bytes=100-199" gives (100, 199).
    int64_t last = -1;
    if (std::from_chars(span.data(), span.data() + dash, first).ec != std::errc())
        return std::nullopt;
    if (dash + 1 < span.size() &&
        std::from_chars(span.data() + dash + 1, span.data() + span.size(), last).ec != std::errc())
        return std::nullopt;
    return std::make_pair(first, last);
}

} // namespace

// On the first faulty entry, why names it as downloads["/path"] or downloads["/path"].key.
std::optional<std::map<std::string, TOpsimDownload>>
ReadOpsimDownloads(const nlohmann::ordered_json& section, const std::string& folder,
                   std::string& why) {
    std::map<std::string, TOpsimDownload> files;
    if (!section.is_object()) {
        why = "downloads: must be a JSON object of paths";
        return std::nullopt;
    }
    for (const auto& [path, entry] : section.items()) {
        const std::string where = "downloads[\"" + path + "\"]";
        if (!path.starts_with("/") || !entry.is_object() || !entry.contains("file") ||
            !entry.at("file").is_string()) {
            why = where + ": needs a path starting with \"/\" and a \"file\" text";
            return std::nullopt;
        }
        TOpsimDownload download;
        // The file name is joined to the scenario's folder.
        download.File = Utf8Text(Utf8Path(folder) / Utf8Path(entry.at("file").get<std::string>()));
        for (const auto& [key, value] : entry.items()) {
            const bool flag = value.is_boolean();
            // Counts must be non-negative integers; -1 or 2.5 falls through to the unknown-entry
            // error.
            const bool number = value.is_number_integer() && value.get<int64_t>() >= 0;
            if (key == "file")
                continue;
            if (key == "ignoreRanges" && flag)
                download.IgnoreRanges = value.get<bool>();
            else if (key == "answer416" && flag)
                download.Answer416 = value.get<bool>();
            else if (key == "html" && flag)
                download.Html = value.get<bool>();
            else if (key == "validators" && flag)
                download.Validators = value.get<bool>();
            else if (key == "dropAfter" && number)
                download.DropAfter = value.get<int64_t>();
            else if (key == "dropTimes" && number)
                download.DropTimes = static_cast<int>(value.get<int64_t>());
            else if (key == "rateBytes" && number)
                download.RateBytes = value.get<int64_t>();
            else {
                // Also reached for a known key with the wrong type, such as "html": "yes".
                why = where + "." + key + ": unknown entry or wrong type";
                return std::nullopt;
            }
        }
        std::error_code error;
        // Checked only here; Answer reads the file again and answers 404 if it has gone since.
        if (!std::filesystem::is_regular_file(Utf8Path(download.File), error)) {
            why = where + ": cannot read " + download.File;
            return std::nullopt;
        }
        files[path] = std::move(download);
    }
    return files;
}

bool TOpsimDownloadHost::Answer(const httplib::Request& request, httplib::Response& response) {
    const auto found = FFiles.find(request.path);
    if (found == FFiles.end())
        return false;
    const TOpsimDownload& download = found->second;
    // Ranges are answered here, faults included, so the server's own range handling is off.
    const_cast<httplib::Request&>(request).ranges.clear();

    // The html fault comes before every other setting, including validators and ranges.
    if (download.Html) {
        response.status = 502;
        response.set_content(kErrorPage, "text/html; charset=utf-8");
        return true;
    }
    std::error_code error;
    const std::filesystem::path path = Utf8Path(download.File);
    // The modification time is read only if the size succeeded, so one error code covers both
    // calls.
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path, error));
    const std::filesystem::file_time_type modified =
        error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, error);
    if (error) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return true;
    }
    // Size and modification time, to the clock's finest step, so a rewritten file has a new tag.
    const std::string etag = "\"" + std::to_string(size) + "-" +
                             std::to_string(modified.time_since_epoch().count()) + "\"";
    // Whole seconds only, so two writes within one second share Last-Modified while the ETag
    // differs.
    const std::string lastModified = HttpDate(
        std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(modified)));
    if (download.Validators) {
        response.set_header("ETag", etag);
        response.set_header("Last-Modified", lastModified);
    }
    // "none" tells the client that ranges are not honoured.
    response.set_header("Accept-Ranges", download.IgnoreRanges ? "none" : "bytes");

    int64_t first = 0;
    int64_t last = size - 1;
    response.status = 200;
    const std::string rangeHeader = request.get_header_value("Range");
    const std::string ifRange = request.get_header_value("If-Range");
    // An If-Range that names the current ETag or date keeps the range; any other value, or any
    // value while validators are off, gets the whole file with 200.
    const bool sameDocument =
        ifRange.empty() || (download.Validators && (ifRange == etag || ifRange == lastModified));
    if (!rangeHeader.empty() && !download.IgnoreRanges && sameDocument) {
        const std::optional<std::pair<int64_t, int64_t>> range = ParseRange(rangeHeader);
        if (download.Answer416 || !range || range->first >= size) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return true;
        }
        first = range->first;
        // The end is clipped to the file: "bytes=900-2000" on 1000 bytes serves 900-999 as "bytes
        // 900-999/1000".
        if (range->second >= 0)
            last = std::min(range->second, size - 1);
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                 std::to_string(last) + "/" + std::to_string(size));
    }
    // -1 means this response is sent whole.
    int64_t cutAfter = -1;
    if (download.DropAfter >= 0) {
        std::lock_guard lock(FDropLock);
        // Counted per path over the host's whole life, under the lock because requests may run on
        // several threads. With dropAfter 500 and dropTimes 2, the first two responses stop after
        // 500 body bytes and the third is complete.
        if (FDropped[request.path] < download.DropTimes) {
            ++FDropped[request.path];
            cutAfter = download.DropAfter;
        }
    }
    // For a plain 200, first is 0 and last is size-1, so length is the file size.
    const int64_t length = last - first + 1;
    // Shared so that the stream lives inside the provider, which the server calls after Answer has
    // returned.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    const int64_t rate = download.RateBytes;
    response.set_content_provider(
        static_cast<size_t>(length), "application/octet-stream",
        [file, first, cutAfter, rate](size_t offset, size_t available, httplib::DataSink& sink) {
            // offset counts body bytes of this response, so the cut is measured from the start of
            // the range.
            if (cutAfter >= 0 && static_cast<int64_t>(offset) >= cutAfter)
                return false; // the connection drops here
            size_t want = std::min(available, kChunk);
            // Ends the piece exactly at cutAfter, so that the next call sees offset == cutAfter
            // and stops.
            if (cutAfter >= 0)
                want = std::min<size_t>(want, static_cast<size_t>(cutAfter) - offset);
            if (rate > 0) {
                // Pieces of a tenth of the rate (at least one byte), each preceded by a sleep of
                // want*1000/rate ms. A rate of 10000 gives 1000-byte pieces 100 ms apart.
                want = std::min<size_t>(want, static_cast<size_t>(std::max<int64_t>(rate / 10, 1)));
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(static_cast<int64_t>(want) * 1000 / rate));
            }
            std::string buffer(want, '\0');
            // Seeks on every call, because offset comes from the server; adding first maps body
            // offsets to file positions.
            file->seekg(first + static_cast<int64_t>(offset));
            file->read(buffer.data(), static_cast<std::streamsize>(want));
            // A file that has shrunk since its size was read ends the body early.
            if (file->gcount() <= 0)
                return false;
            // Only the bytes actually read are written; a false result from the sink ends the
            // transfer.
            return sink.write(buffer.data(), static_cast<size_t>(file->gcount()));
        });
    return true;
}

} // namespace tarn
