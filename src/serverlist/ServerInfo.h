#pragma once

#include "serverlist/Modinfo.h"
#include "serverlist/ServerItems.h"
#include "serverlist/Srvlist.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tarn {

// The launcher-wide configuration behind the server choice and the updates: the selectable
// servers, the update items, the protected files, the mod information, the parsed server-list
// document, the page addresses, the display defaults and the client options. The application
// object owns the one instance; it is used on the UI thread only.
//
// Fields are public and carry their F-names; each published property is also readable under
// its own name.
class TServerInfo {
public:
    // Empties the update items and the servers, clears the four page addresses, the mini-client
    // texts and the assistant kind, and restores the display defaults. The mod information and
    // the parsed document stay.
    void Clear();

    // Stores the resource folder handed to the game client; an empty value stores
    // "TarnResource\" (the backslash is what the client expects).
    void SetResFolder(const std::string& value);

    // Loads a mod-list document into Modinfo (see TModinfo::InitModinfo) and sets the page
    // addresses from its module entry, whether or not the document loaded: LoginURL from the
    // notice address, PayURL and HomeURL from the home address, ContactURL from the help address.
    bool LoadModInfoFromJSONString(const std::string& source, std::string& gameType);

    // Parses a server-list document into Srvlist and appends its entries to ServerList, group by
    // group, each group's entries last to first. An entry whose proxy port is not a decimal
    // integer is skipped. ServerList is not emptied first. false when the text is empty or not
    // JSON.
    bool LoadServerListFromJSONString(const std::string& source);

    // Reads the update members a server-list document may carry: "LoginVerURL",
    // "LoginVerMD5", "LoginVerZip", "LoginVerKind", "LoginVerFile", "MaxClient" and
    // "UpdateItems" (which replaces the update items). A missing member keeps its value; one of
    // the wrong type is ignored with a log line.
    void LoadUpdateMembers(const nlohmann::json& document);

    size_t FileCount() const { return FUpdateItems.Count(); }
    size_t SysFileCount() const { return CountUpdateItems(TutDownType::dtSystem); }
    size_t BgFileCount() const { return CountUpdateItems(TutDownType::dtBackground); }
    size_t DownIfNeedFileCount() const { return CountUpdateItems(TutDownType::dtDownIfNeed); }

    TUpdateItems& UpdateItems() { return FUpdateItems; }
    const TUpdateItems& UpdateItems() const { return FUpdateItems; }
    const std::string& LoginURL() const { return FLoginURL; }
    const std::string& PayURL() const { return FPayURL; }
    const std::string& HomeURL() const { return FHomeURL; }
    const std::string& ContactURL() const { return FContactURL; }
    TServerList& ServerList() { return FServerList; }
    const TServerList& ServerList() const { return FServerList; }
    const std::string& ResFolder() const { return FResFolder; }
    const std::string& MiniURL() const { return FMiniURL; }
    bool ClassicsUI() const { return FClassicsUI; }
    bool FullScreen() const { return FFullScreen; }
    bool VBlank() const { return FVBlank; }
    bool Do3D() const { return FDo3D; }
    TDisplaySize DisplaySize() const { return FDisplaySize; }
    const std::string& MiniPwd() const { return FMiniPwd; }
    bool EnabledMini() const { return FEnabledMini; }
    bool LoginVerZip() const { return FLoginVerZip; }
    const std::string& LoginVerMD5() const { return FLoginVerMD5; }
    TupDownKind LoginVerKind() const { return FLoginVerKind; }
    const std::string& LoginVerURL() const { return FLoginVerURL; }
    const std::string& LoginVerFile() const { return FLoginVerFile; }
    uint8_t ClientType() const { return FClientType; }
    bool AutoClientType() const { return FAutoClientType; }
    uint8_t MaxClient() const { return FMaxClient; }
    uint8_t AssistantKind() const { return FAssistantKind; }
    TSecurityFiles& SecurityFiles() { return FSecurityFiles; }
    const TSecurityFiles& SecurityFiles() const { return FSecurityFiles; }
    bool CreateShortCut() const { return FCreateShortCut; }
    const std::string& ClientFileName() const { return FClientFileName; }
    const std::string& SrvListurl() const { return FSrvListString; }
    TModinfo& Modinfo() { return FModinfo; }
    const TModinfo& Modinfo() const { return FModinfo; }
    TSrvlist& Srvlist() { return FSrvlist; }
    const TSrvlist& Srvlist() const { return FSrvlist; }

    TUpdateItems FUpdateItems; // from the server-list document's "UpdateItems"
    std::string FLoginURL;     // login page: the mod list's notice address
    std::string FPayURL;       // pay page: the mod list's home address
    std::string FHomeURL;      // home page: the mod list's home address
    std::string FContactURL;   // contact page: the mod list's help address
    TServerList FServerList;   // the selectable servers
    std::string FResFolder;    // resource folder handed to the game client
    std::string FMiniURL;
    bool FClassicsUI = true;
    bool FFullScreen = false;
    bool FVBlank = true;
    bool FDo3D = true;
    TDisplaySize FDisplaySize = TDisplaySize::ds1024;
    std::string FMiniPwd;
    bool FEnabledMini = false;
    // The launcher's own update file, from the server-list document; an empty URL means no
    // self-update.
    bool FLoginVerZip = false;
    std::string FLoginVerMD5;
    TupDownKind FLoginVerKind = TupDownKind::dkHttp;
    std::string FLoginVerURL;
    std::string FLoginVerFile;
    uint8_t FClientType = 0; // handed to the game client
    bool FAutoClientType = true;
    uint8_t FMaxClient = 3;     // most game clients that may run at once
    uint8_t FAssistantKind = 0; // handed to the game client
    TSecurityFiles FSecurityFiles;
    bool FCreateShortCut = true;
    std::string FClientFileName = "Emberfall.exe";
    // Show and required switches of an account registration form; nothing reads them.
    bool FIDLetterNum = false;
    bool FIDFirstLetter = false;
    bool FIDShowName = true;
    bool FIDNameReq = false;
    bool FIDShowBirth = true;
    bool FIDBirthReq = false;
    bool FIDQSReq = false;
    bool FIDShowQS = true;
    bool FIDQQReq = false;
    bool FIDMailReq = false;
    bool FIDShowMobile = true;
    bool FIDMobileReq = false;
    bool FIDShowID = true;
    bool FIDShowQQ = true;
    bool FIDIDReq = false;
    bool FIDShowMail = true;
    std::string FSrvListString;
    TModinfo FModinfo;
    TSrvlist FSrvlist;
    std::string FModInfoMd5; // upper-case hex MD5 of the last mod-list text
    std::string FSrvLstMd5;  // upper-case hex MD5 of the last server-list text

private:
    size_t CountUpdateItems(TutDownType type) const;
};

} // namespace tarn
