#pragma once

#include <cstdint>
#include <string>

namespace tarn {

// The module entry of a mod list: the first element of its "modData".
struct TModDateItem {
    std::string id;
    std::string name;
    std::string logo;
    std::string srvlist; // server-list address
    std::string operid;
    std::string winURL; // base address of the client package and its version file
    std::string noticeURL;
    std::string homeURL;
    std::string helpURL;
};

// What the operator's mod list says about this launcher's module. Never reset: each load
// overwrites what the new document carries.
class TModinfo {
public:
    // Parses a mod-list document into this object. Answers false, changing nothing, for an empty
    // text or one that is not JSON. A "gameType" of exactly "Morrow" sets gameType; any other
    // value, or none, leaves it as it is.
    bool InitModinfo(const std::string& source, std::string& gameType);

    const std::string& ServerLstUrl() const { return ModeItemAray.srvlist; }
    void SetServerLstUrl(const std::string& address) { ModeItemAray.srvlist = address; }
    const std::string& WinUrl() const { return ModeItemAray.winURL; }
    const std::string& NoticeUrl() const { return ModeItemAray.noticeURL; }
    const std::string& HomeUrl() const { return ModeItemAray.homeURL; }
    const std::string& HelpUrl() const { return ModeItemAray.helpURL; }
    const std::string& Ver() const { return resVer; }

    std::string resURL;
    std::string resVer;
    std::string refer;
    int32_t urlsuffix = 0;
    int32_t currVersion = 0;
    int32_t reviewVersion = 0;
    TModDateItem ModeItemAray;
    bool FneedNP = false;    // "customData"."npOpenStatus" is 1
    bool FisEncrypt = false; // the server list arrives as a sealed text ("isEncrypt" is 1)
};

} // namespace tarn
