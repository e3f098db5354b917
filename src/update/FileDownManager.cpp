/*
 * Keeps the registry of on-demand files in a map keyed by the upper-cased name. Lookups upper-case
 * the query the same way, and the first registration of a name wins.
 */
#include "update/FileDownManager.h"

#include "log/LogText.h"

#include <cctype>

namespace tarn {
namespace {

// Upper-cases byte by byte with std::toupper; in the default C locale only ASCII letters change.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

void TFileDownManager::Add(const std::string& fileName, const std::string& url, TupDownKind kind,
                           bool zip, bool miniServer, const std::string& path) {
    const std::string key = Upper(fileName);
    // Nothing fetches these yet; the log says which files the server list offers on demand.
    if (FFiles
            .try_emplace(key,
                         TFileItem{key, TFileState::ftNormal, url, path, zip, miniServer, kind})
            .second)
        LogFormat("on-demand file registered: %s", fileName.c_str());
}

const TFileItem* TFileDownManager::Find(const std::string& fileName) const {
    const auto found = FFiles.find(Upper(fileName));
    return found == FFiles.end() ? nullptr : &found->second;
}

// Items from the update list are registered as not coming from the mini server.
void TFileDownManager::AddDownIfNeedItems(const TUpdateItems& items) {
    for (const TUpdateItem& item : items)
        if (item.FEnable && item.FDownType == TutDownType::dtDownIfNeed)
            Add(item.FFileName, item.FUrl, item.FUPKind, item.FZip, false, item.FPath);
}

} // namespace tarn
