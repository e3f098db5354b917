/*
 * Stores and restores the last server-list text as one enciphered line in the user's private
 * folder. Encode and Decode are inverse steps around the setting-text codec, converting through
 * UTF-16.
 */
#include "serverlist/ServerListCache.h"

#include "config/BlowfishCodec.h"
#include "log/LogText.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"
#include "text/Utf8.h"

namespace tarn {

std::string ServerListCachePath(const std::string& title) {
    return UserPrivateFile(title, ".txt");
}

std::string EncodeServerListCache(const std::string& lastText) {
    return EncryptSettingText(Utf8ToUtf16(lastText)) + "\n";
}

std::string DecodeServerListCache(const std::string& fileContent) {
    std::string_view line(fileContent);
    // Without a newline, find gives npos and the whole content is taken. A carriage return left by
    // a CRLF file is dropped before deciphering.
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return Utf16ToUtf8(DecryptSettingText(line));
}

bool SaveServerListCache(const std::string& path, const std::string& lastText) {
    return WriteFileAtomically(path, EncodeServerListCache(lastText), 0600);
}

std::string LoadServerListCache(const std::string& path) {
    std::string content;
    const TBoundedRead read = ReadFileWithin(path, kMaxServerListCacheBytes, content);
    if (read == TBoundedRead::brTooLarge) {
        const std::string aside = SetFileAside(path);
        LogFormat("server-list cache %s is larger than %zu bytes: %s; no cached list", path.c_str(),
                  kMaxServerListCacheBytes,
                  aside.empty() ? "it could not be set aside" : ("set aside as " + aside).c_str());
    }
    // A missing or unreadable file yields an empty text with no log line; only an oversized file
    // is logged.
    return read == TBoundedRead::brRead ? DecodeServerListCache(content) : std::string();
}

} // namespace tarn
