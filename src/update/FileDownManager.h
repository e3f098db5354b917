#pragma once

#include "serverlist/ServerItems.h"

#include <map>
#include <string>

namespace tarn {

enum class TFileState { ftNormal, ftDowning, ftDowned };

// A file fetched only when needed; nothing fetches these yet, the registry records them.
struct TFileItem {
    std::string FileName; // upper case
    TFileState State = TFileState::ftNormal;
    std::string Url;
    std::string Path;
    bool Zip = false;
    bool MiniServer = false;
    TupDownKind DownKind = TupDownKind::dkHttp;
};

// The registry of on-demand files, by upper-case file name.
class TFileDownManager {
public:
    // Registers a file; a name already registered (in any letter case) changes nothing.
    void Add(const std::string& fileName, const std::string& url, TupDownKind kind, bool zip,
             bool miniServer, const std::string& path);
    // nullptr when the name is not registered.
    const TFileItem* Find(const std::string& fileName) const;
    size_t Count() const { return FFiles.size(); }

    // Registers every enabled item of type dtDownIfNeed.
    void AddDownIfNeedItems(const TUpdateItems& items);

private:
    std::map<std::string, TFileItem> FFiles;
};

} // namespace tarn
