#pragma once

#include "log/MessageType.h"
#include "net/HttpClient.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarn {

class TServerInfo;

// The three list addresses of the configuration record: the gateway (ServerListURL) and the
// two backup mod lists (ServerListURL2, ServerListURL3).
struct TListAddresses {
    std::string Gateway;
    std::string Backup1;
    std::string Backup2;
};

// The launch display values a loaded server list brings along, for the launcher's display
// state: ClearClassicInterface turns its classic interface off, and a width and height of 0
// keep the current size.
struct TDisplayDefaults {
    bool FullScreen = false;
    bool VerticalSync = true;
    bool Acceleration3D = true;
    bool ClearClassicInterface = false;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const TDisplayDefaults&) const = default;
};

// Everything the retrieval needs from outside. Http, Now, TickMs and Sleep default to the real
// client, SigningClock, TickCountMs and a thread sleep; the rest must be given.
struct TListEnvironment {
    // The status line.
    std::function<void(TMessageType kind, const std::string& text)> Print;
    // Runs a step on the UI thread and returns once it has run. Never called from inside a step.
    std::function<void(const std::function<void()>& step)> RunOnUi;
    // Runs the server-list download beside the UI thread.
    std::function<void(std::function<void()> work)> StartWorker;
    std::function<THttpResponse(const std::string& url, const THttpOptions& options)> Http;
    std::function<int64_t()> Now;     // request time of signed addresses, in seconds
    std::function<uint64_t()> TickMs; // a monotonic millisecond counter
    std::function<void(uint64_t ms)> Sleep;
    // UI steps of a server-list load, in this order.
    std::function<void(const TDisplayDefaults&)> SetDisplayDefaults;
    std::function<void()> ReloadLocalSettings; // the settings file wins over the list's values
    std::function<void()> LoadGameList;        // fills the server tree from the server list
    std::string CachePath;                     // the server-list cache file; empty: none
};

// The path from the configuration record's addresses to a filled server tree: the gateway and
// its candidate mod lists, the backup mod lists, the server-list download, the last good list
// in memory and in the cache file, and local test mode.
//
// CheckServerInfo and the request operations block, so they run on a worker thread; every step
// that touches the server information, the status line or the window goes through RunOnUi in
// the order the flow needs it. The operations marked "UI thread" never call RunOnUi, so the
// launcher may also call them directly there. The object must outlive the workers it starts.
class TListRetrieval {
public:
    TListRetrieval(TServerInfo& serverInfo, std::string& gameType, TListEnvironment environment);

    // UI thread, once at creation: the cache file's text becomes LastServerListText.
    void LoadServerListCache();
    const std::string& LastServerListText() const { return FLastServerListText; }

    // Worker thread. The gateway, then the two backups, then the last good list; "local" or an
    // empty gateway is local test mode. false when no server list is available. Once that answer
    // is known it goes to answered (on this thread); then the server list that the standing mod
    // list names is downloaded and loaded, and this returns when that request has ended, so
    // that what reads the server list afterwards reads the one that arrived.
    bool CheckServerInfo(const TListAddresses& addresses,
                         const std::function<void(bool available)>& answered = {});

    // Worker thread. Queries the gateway under one request time: at most four attempts, each
    // beginning more than 10 000 ms after the one before unless that one could not reach the
    // gateway, and none after 360 000 ms.
    bool QueryGateway(const std::string& gateway);
    // Worker thread. 1: a candidate mod list loaded; 0: no candidate loaded, or the answer
    // named none; -1: the gateway or the last candidate could not be requested.
    int QueryGatewayOnce(const std::string& queryAddress);
    // Worker thread. 1: loaded; 0: fetched but not a mod list; -1: request or load failed.
    int DownLoadModList(const std::string& address);
    // Worker thread. true as soon as the unsigned request completed, whatever it carried.
    bool DownLoadBackupModList(const std::string& address);
    // Worker thread. Reports in the status line whether the mod list named a server list.
    bool CheckServerListAddress();

    // UI thread. Clears the server information, loads a mod-list body and starts the download
    // of the server list it names.
    bool LoadModInfoFromStream(const std::string& body);
    // UI thread. Signs the address and downloads the server list on a worker; returns at once.
    void DownLoadSrvList(const std::string& address);
    // UI thread. Opens an enciphered list, loads it, applies the display defaults and the local
    // settings; keeps it as the last good list when it loads and falls back to that one when
    // not; then fills the tree.
    bool LoadServerInfoFromString(const std::string& text);

private:
    bool ObtainLists(const TListAddresses& addresses);
    void Show(TMessageType kind, const std::string& text);
    // Runs step on the UI thread; false when it threw, which counts as a failed load.
    bool OnUi(const std::function<void()>& step);

    TServerInfo& FServerInfo;
    std::string& FGameType;
    TListEnvironment FEnv;
    std::string FLastServerListText; // deciphered; used on the UI thread only
    // Set by CheckServerInfo's worker around its UI steps: the server-list download they start
    // is held and run by that worker afterwards. Only the download of the mod list that stands
    // last is kept; the earlier mod lists were cleared away with their server lists.
    bool FHoldDownloads = false;
    std::function<void()> FHeldDownload;
};

} // namespace tarn
