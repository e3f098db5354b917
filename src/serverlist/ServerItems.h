#pragma once

#include "serverlist/Collection.h"

#include <cstdint>
#include <string>

namespace tarn {

// Source kinds of an update file.
enum class TupDownKind { dkHttp, dkBAIDUNetDisk, dt360NetDisk, dkFtp, dkAlbum };
// When an update file is handled.
enum class TutDownType { dtSystem, dtBackground, dtDownIfNeed };
// Default display size: dsNormal keeps the screen size, the others are 1024x768 and 800x600.
enum class TDisplaySize { dsNormal, ds1024, ds800 };

// One selectable game server.
struct TServerItem : TuCollectionItem {
    int32_t Port() const { return FPort; }
    const std::string& Host() const { return FHost; }
    const std::string& ServerName() const { return FServerName; }
    const std::string& GroupName() const { return FGroupName; }
    const std::string& Key() const { return FKey; }
    const std::string& DisplayName() const { return FDisplayName; }
    int32_t ImageIndex() const { return FImageIndex; }
    const std::string& Srvid() const { return Fsrvid; }
    int32_t State() const { return FState; }
    const std::string& IP() const { return FIP; }

    // The suffix the tree shows after the display name: "-新服", "-畅通", "-爆满", "-维护" for
    // states 1 to 4, empty for any other state.
    const char* GetStateText() const;
    std::string StateText() const { return GetStateText(); }

    // Copies the base's members and Port, Host, ServerName, GroupName, Key, DisplayName and
    // ImageIndex. FActive, Srvid, State and IP belong to this entry and stay.
    void Assign(const TServerItem& source);

    int32_t FPort = 0;        // TCP port of the server's gate
    std::string FHost;        // host name or dotted IPv4 address of the gate
    std::string FServerName;  // not set by any operation
    std::string FGroupName;   // name of the group node above the server
    std::string FKey;         // 8-bit key text; when non-empty, the gate message password
    std::string FDisplayName; // name shown in the tree
    int32_t FImageIndex = -1; // image of the server node
    bool FActive = true;      // drawn green when set, red otherwise
    std::string Fsrvid;       // server id as decimal text
    int32_t FState = 0;       // server state code
    std::string FIP;          // the address the probe resolved the host to
};

class TServerList : public TuCollection<TServerItem> {};

// One file that an update tool downloads and installs.
struct TUpdateItem : TuCollectionItem {
    const std::string& Url() const { return FUrl; }
    const std::string& Code() const { return FCode; }
    bool Zip() const { return FZip; }
    const std::string& FileName() const { return FFileName; }
    const std::string& Path() const { return FPath; }
    TupDownKind DownKind() const { return FUPKind; }
    TutDownType DownType() const { return FDownType; }

    // Copies the base's members and all seven of this item's.
    void Assign(const TUpdateItem& source);

    std::string FUrl;      // source address
    std::string FCode;     // check code (MD5) of the file
    bool FZip = false;     // the file is an archive to extract
    std::string FFileName; // file name
    std::string FPath;     // target folder, relative to the launcher folder
    TupDownKind FUPKind = TupDownKind::dkHttp;
    TutDownType FDownType = TutDownType::dtSystem;
};

class TUpdateItems : public TuCollection<TUpdateItem> {};

// A protected file.
struct TSecurityFile : TuCollectionItem {
    const std::string& FileName() const { return FFileName; }
    const std::string& Password() const { return FPassword; }

    std::string FFileName;
    std::string FPassword;
};

class TSecurityFiles : public TuCollection<TSecurityFile> {};

} // namespace tarn
