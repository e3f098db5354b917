#include "update/UpdateHosts.h"

#include "config/TarnSettings.h"
#include "log/LogText.h"

#include <cstdlib>

namespace tarn {
namespace {

std::string HostFrom(const char* variable, const char* fallback) {
    std::string host = fallback;
    if (const char* value = std::getenv(variable); value && *value) {
        const std::string text = value;
        if (text.starts_with("http://") || text.starts_with("https://"))
            host = text;
        else
            LogFormat("%s ignored: not an http or https address", variable);
    }
    // Trailing slashes are stripped, from the fallback too, so the paths appended later, each
    // beginning with '/', give one slash.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

} // namespace

std::string CloudDisk360Host() {
    return HostFrom("TARN_360_URL", settings::k360Url);
}

std::string AlbumHost() {
    return HostFrom("TARN_ALBUM_URL", settings::kAlbumUrl);
}

} // namespace tarn
