/*
 * Fills the launcher configuration from the two downloaded documents. The mod list sets the page
 * addresses, and the server-list document fills the parsed list, the update members and the
 * selectable servers. Each load records the MD5 of the text before anything else, so the digest
 * follows the last text offered even when that text fails to load.
 */
#include "serverlist/ServerInfo.h"

#include "config/TextDigest.h"
#include "serverlist/JsonRead.h"
#include "serverlist/ServerListReader.h"

#include <algorithm>

namespace tarn {

void TServerInfo::Clear() {
    FUpdateItems.Clear();
    FServerList.Clear();
    FLoginURL.clear();
    FPayURL.clear();
    FHomeURL.clear();
    FContactURL.clear();
    FClassicsUI = true;
    FFullScreen = false;
    FVBlank = true;
    FDo3D = true;
    FDisplaySize = TDisplaySize::ds1024;
    FMiniPwd.clear();
    FEnabledMini = false;
    FMiniURL.clear();
    FAssistantKind = 0;
}

void TServerInfo::SetResFolder(const std::string& value) {
    FResFolder = value.empty() ? "TarnResource\\" : value;
}

bool TServerInfo::LoadModInfoFromJSONString(const std::string& source, std::string& gameType) {
    FModInfoMd5 = AnsiTextMd5(source);
    const bool loaded = FModinfo.InitModinfo(source, gameType);
    FLoginURL = FModinfo.NoticeUrl();
    FPayURL = FModinfo.HomeUrl();
    FHomeURL = FModinfo.HomeUrl();
    FContactURL = FModinfo.HelpUrl();
    return loaded;
}

bool TServerInfo::LoadServerListFromJSONString(const std::string& source) {
    FSrvLstMd5 = AnsiTextMd5(source);
    if (source.empty())
        return false;
    // One reading serves the server entries and the update members.
    std::optional<TServerListText> read = ReadServerListText(source);
    // A text that is not JSON also empties the parsed list. A failure inside InitServerLst returns
    // without touching the update members or the servers.
    if (!read) {
        FSrvlist.Clear();
        return false;
    }
    if (!FSrvlist.InitServerLst(*read))
        return false;
    LoadUpdateMembers(read->FMembers);
    for (size_t g = 0; g < FSrvlist.Count(); ++g) {
        const TServerGroupItem& group = *FSrvlist.GetItem(g);
        // Counting down with i-- > 0 runs no iteration for an empty group and never wraps the
        // unsigned index. As a result, entries are appended last to first.
        for (size_t i = group.Count(); i-- > 0;) {
            const TServerItem_JSON& entry = *group.GetItem(i);
            int32_t port = DecimalInteger(entry.Port()).value_or(0);
            // A proxy port replaces the entry's port. Port "7000" with proxy "7100" gives 7100, an
            // empty proxy keeps 7000, and a proxy "x" drops the entry.
            if (!entry.portxy().empty()) {
                const std::optional<int32_t> proxyPort = DecimalInteger(entry.portxy());
                if (!proxyPort)
                    continue;
                port = *proxyPort;
            }
            TServerItem& server = FServerList.Add();
            server.FGroupName = group.Name();
            server.FDisplayName = entry.Srvname();
            server.FHost = entry.Host();
            server.FPort = port;
            server.Fsrvid = entry.Srvid();
            server.FState = DecimalInteger(entry.State()).value_or(0);
            server.FImageIndex = 1;
        }
    }
    return true;
}

size_t TServerInfo::CountUpdateItems(TutDownType type) const {
    return static_cast<size_t>(
        std::count_if(FUpdateItems.begin(), FUpdateItems.end(),
                      [type](const TUpdateItem& item) { return item.FDownType == type; }));
}

} // namespace tarn
