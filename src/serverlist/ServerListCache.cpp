#include "serverlist/ServerListCache.h"

#include "config/BlowfishCodec.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"

namespace tarn {

std::string ServerListCachePath(const std::string& title) {
    return UserPrivateFile(title, ".txt");
}

std::string EncodeServerListCache(const std::string& lastText) {
    return EncryptSettingText(Utf8ToUtf16(lastText)) + "\n";
}

std::string DecodeServerListCache(const std::string& fileContent) {
    std::string_view line(fileContent);
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return Utf16ToUtf8(DecryptSettingText(line));
}

bool SaveServerListCache(const std::string& path, const std::string& lastText) {
    return WriteFileAtomically(path, EncodeServerListCache(lastText), 0600);
}

std::string LoadServerListCache(const std::string& path) {
    const std::optional<std::string> content = ReadWholeFile(path);
    return content ? DecodeServerListCache(*content) : std::string();
}

} // namespace tarn
