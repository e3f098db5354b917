/*
 * Drives list retrieval from a worker thread. CheckServerInfo runs ObtainLists, which either
 * queries the gateway with spaced retries and then the two backup mod lists, or seeds the local
 * test servers; it then reloads the last good server list when needed. Every change to the server
 * information passes through OnUi or RunOnUi. A mod list loaded on the UI thread schedules its
 * server-list download. CheckServerInfo holds that download and runs it itself after reporting the
 * answer. LoadServerInfoFromString keeps the last good list in memory and in the cache file.
 */
#include "serverlist/ListRetrieval.h"

#include "platform/TickCount.h"
#include "serverlist/EncipheredServerList.h"
#include "serverlist/JsonRead.h"
#include "serverlist/ServerInfo.h"
#include "serverlist/ServerListCache.h"
#include "serverlist/Signing.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>
#include <vector>

namespace tarn {
namespace {

// Minimum gap between the starts of gateway attempts, the time after which no attempt begins, and
// the number of attempts, all used by QueryGateway.
constexpr uint64_t kAttemptSpacingMs = 10000;
constexpr uint64_t kGatewayLimitMs = 360000;
constexpr int kGatewayAttempts = 4;

// Local test mode's fixed entries, all in one group and on one port.
constexpr char kLocalTestGroup[] = "本地测试";
constexpr int32_t kLocalTestPort = 7000;
constexpr struct {
    const char* DisplayName;
    const char* Host;
} kLocalTestServers[] = {
    {"本地测试(127.0.0.1:7000)", "127.0.0.1"},
    {"本地测试(192.168.0.1:7000)", "192.168.0.1"},
    {"本地测试(192.168.1.1:7000)", "192.168.1.1"},
};

constexpr char kListsCompleted[] = "更新登陆器列表完成...";

// The four flags are copied as they are. Only ds1024 and ds800 set a size; dsNormal leaves 0 by 0.
TDisplayDefaults DisplayDefaultsOf(const TServerInfo& info) {
    TDisplayDefaults defaults;
    defaults.FullScreen = info.FullScreen();
    defaults.VerticalSync = info.VBlank();
    defaults.Acceleration3D = info.Do3D();
    defaults.ClearClassicInterface = info.ClassicsUI();
    switch (info.DisplaySize()) {
    case TDisplaySize::ds1024:
        defaults.Width = 1024;
        defaults.Height = 768;
        break;
    case TDisplaySize::ds800:
        defaults.Width = 800;
        defaults.Height = 600;
        break;
    case TDisplaySize::dsNormal:
        break;
    }
    return defaults;
}

// The candidate addresses of a gateway answer; false when it is not JSON with a "data" array.
bool ReadCandidates(const std::string& body, std::vector<std::string>& candidates) {
    const std::optional<nlohmann::json> answer = ParseJsonDocument(body);
    const nlohmann::json* data = answer ? JsonMember(*answer, "data") : nullptr;
    if (!data || !data->is_array())
        return false;
    // Non-string elements keep their compact JSON text, so the number 5 becomes "5". An empty
    // array still returns true, with no candidates.
    for (const auto& element : *data)
        candidates.push_back(element.is_string() ? element.get<std::string>() : element.dump());
    return true;
}

// The gateway and mod-list requests: the list services expect a browser, fresh answers, and
// treat 401 and 407 as answers.
THttpOptions ListRequestOptions() {
    THttpOptions options;
    options.Headers = {
        "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0",
        "Cache-Control: no-cache", "Pragma: no-cache"};
    options.FailOnStatus = THttpFailRule::frErrorStatus;
    return options;
}

} // namespace

// Each missing hook among these four gets its default. The other hooks are called without such
// checks.
TListRetrieval::TListRetrieval(TServerInfo& serverInfo, std::string& gameType,
                               TListEnvironment environment)
    : FServerInfo(serverInfo), FGameType(gameType), FEnv(std::move(environment)) {
    if (!FEnv.Http)
        FEnv.Http = &HttpGet;
    if (!FEnv.Now)
        FEnv.Now = &SigningClock;
    if (!FEnv.TickMs)
        FEnv.TickMs = &TickCountMs;
    if (!FEnv.Sleep)
        FEnv.Sleep = [](uint64_t ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
}

void TListRetrieval::LoadServerListCache() {
    // With an empty CachePath the last list stays empty.
    if (!FEnv.CachePath.empty())
        FLastServerListText = tarn::LoadServerListCache(FEnv.CachePath);
}

void TListRetrieval::Show(TMessageType kind, const std::string& text) {
    // Capturing by reference holds because RunOnUi returns only after the step has run.
    FEnv.RunOnUi([&] { FEnv.Print(kind, text); });
}

bool TListRetrieval::OnUi(const std::function<void()>& step) {
    bool completed = false;
    // Only exceptions derived from std::exception are caught; they leave completed false.
    FEnv.RunOnUi([&] {
        // Nothing may unwind through the UI thread's event loop.
        try {
            step();
            completed = true;
        } catch (const std::exception&) {
        }
    });
    return completed;
}

bool TListRetrieval::CheckServerInfo(const TListAddresses& addresses,
                                     const std::function<void(bool available)>& answered) {
    // A server-list download started by a mod list waits until the outcome of the pass is in
    // the status line, so that its own texts come after it, as on a UI thread busy with the pass.
    FHoldDownloads = true;
    // The hold is set before ObtainLists, so a DownLoadSrvList reached through its UI steps stores
    // the download instead of starting a worker.
    const bool available = ObtainLists(addresses);
    FHoldDownloads = false;
    if (answered)
        answered(available);
    // The held download runs on this worker after answered has been called, so this returns only
    // once that request has ended. The exchange empties the slot for the next pass.
    if (std::function<void()> download = std::exchange(FHeldDownload, {}))
        download();
    return available;
}

bool TListRetrieval::ObtainLists(const TListAddresses& addresses) {
    // Any gateway other than empty text or "local" goes online.
    if (!addresses.Gateway.empty() && addresses.Gateway != "local") {
        bool loaded = QueryGateway(addresses.Gateway);
        if (!loaded) {
            Show(TMessageType::mtNormal, "获取主服务器列表信息失败,正在尝试获取1号备用列表");
            loaded = DownLoadBackupModList(addresses.Backup1);
        }
        if (!loaded) {
            Show(TMessageType::mtNormal, "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表");
            loaded = DownLoadBackupModList(addresses.Backup2);
        }
        if (!loaded)
            Show(TMessageType::mtNormal, "无法获取服务器列表...");
        // This runs even when no mod list loaded, to report the standing mod list. When one
        // loaded, its answer is final and the cache fallback below is skipped.
        const bool named = CheckServerListAddress();
        if (loaded)
            return named;
    } else {
        OnUi([this] {
            FServerInfo.SetResFolder("TarnResource\\");
            for (const auto& local : kLocalTestServers) {
                TServerItem& item = FServerInfo.ServerList().Add();
                item.FGroupName = kLocalTestGroup;
                item.FDisplayName = local.DisplayName;
                item.FHost = local.Host;
                item.FPort = kLocalTestPort;
                item.FImageIndex = 1;
            }
            FEnv.ReloadLocalSettings();
            FEnv.LoadGameList();
        });
    }
    // Reached in local test mode or when no mod list loaded. The last good list, from the cache
    // file or an earlier load, is loaded again, and whether it loads is the answer.
    bool fromCache = false;
    OnUi([this, &fromCache] {
        fromCache = LoadServerInfoFromString(FLastServerListText);
        if (fromCache)
            FEnv.Print(TMessageType::mtNormal, kListsCompleted);
    });
    return fromCache;
}

bool TListRetrieval::QueryGateway(const std::string& gateway) {
    // The address is signed once, so every attempt carries the same request time.
    const std::string query = GatewayQueryAddress(gateway, FEnv.Now());
    const uint64_t start = FEnv.TickMs();
    bool havePrevious = false;
    uint64_t previousBegin = 0;
    for (int attempt = 1;; ++attempt) {
        // The time limit is checked before each attempt, the first one included.
        if (FEnv.TickMs() - start > kGatewayLimitMs)
            return false;
        // Waits until more than 10 000 ms have passed since the previous attempt began. For
        // example, a start at tick 5000 with the clock now at 9000 sleeps 10000 + 1 - 4000 = 6001
        // ms. The loop re-checks the clock after each sleep.
        while (havePrevious && FEnv.TickMs() - previousBegin <= kAttemptSpacingMs)
            FEnv.Sleep(kAttemptSpacingMs + 1 - (FEnv.TickMs() - previousBegin));
        previousBegin = FEnv.TickMs();
        havePrevious = true;
        // Answers 0 and -1 both count as failed attempts.
        const int answer = QueryGatewayOnce(query);
        if (answer == 1)
            return true;
        if (attempt >= kGatewayAttempts)
            return false;
        // An unreachable gateway is asked again at once.
        if (answer == -1)
            havePrevious = false;
    }
}

int TListRetrieval::QueryGatewayOnce(const std::string& queryAddress) {
    // An empty address answers 0, so the next attempt is spaced normally.
    if (queryAddress.empty())
        return 0;
    const THttpResponse response = FEnv.Http(queryAddress, ListRequestOptions());
    if (!response.Ok)
        return -1;
    std::vector<std::string> candidates;
    if (!ReadCandidates(response.Body, candidates))
        return 0;
    int answer = 0;
    // Candidates are tried in order, each signed with a fresh Now(). The result is the last
    // candidate's: answers 0 then -1 give -1, so the next attempt starts without waiting. No
    // candidates gives 0.
    for (const auto& candidate : candidates) {
        answer = DownLoadModList(SignedListAddress(candidate, kModListServicePath, FEnv.Now()));
        if (answer == 1)
            return 1;
    }
    return answer;
}

int TListRetrieval::DownLoadModList(const std::string& address) {
    if (address.empty())
        return 0;
    const THttpResponse response = FEnv.Http(address, ListRequestOptions());
    if (!response.Ok)
        return -1;
    bool loaded = false;
    // A load that throws counts as -1, the same as a failed request.
    if (!OnUi([&] { loaded = LoadModInfoFromStream(response.Body); }))
        return -1;
    return loaded ? 1 : 0;
}

bool TListRetrieval::DownLoadBackupModList(const std::string& address) {
    if (address.empty())
        return false;
    const THttpResponse response = FEnv.Http(address, ListRequestOptions());
    if (!response.Ok)
        return false;
    // The load result is ignored; only the outcome of the request counts.
    OnUi([&] { LoadModInfoFromStream(response.Body); });
    return true;
}

bool TListRetrieval::CheckServerListAddress() {
    bool named = false;
    FEnv.RunOnUi([&] {
        // Read on the UI thread, where the mod-list loads write it.
        named = !FServerInfo.Modinfo().ServerLstUrl().empty();
        if (named)
            FEnv.Print(TMessageType::mtNormal, kListsCompleted);
        else
            FEnv.Print(TMessageType::mtError, "获取登陆器列表失败...");
    });
    return named;
}

bool TListRetrieval::LoadModInfoFromStream(const std::string& body) {
    // Clearing first leaves no entries from an earlier mod list. The server-list address is
    // checked whether or not the load succeeded.
    FServerInfo.Clear();
    const bool loaded = FServerInfo.LoadModInfoFromJSONString(body, FGameType);
    if (const std::string& serverList = FServerInfo.Modinfo().ServerLstUrl(); !serverList.empty())
        DownLoadSrvList(serverList);
    return loaded;
}

void TListRetrieval::DownLoadSrvList(const std::string& address) {
    if (address.empty())
        return;
    const std::string signedAddress =
        SignedListAddress(address, kServerListServicePath, FEnv.Now());
    // The lambda captures this and a copy of the signed address, so it needs the object to outlive
    // it.
    std::function<void()> download = [this, signedAddress] {
        Show(TMessageType::mtNormal, "开始请求服务器列表信息");
        const THttpResponse response = FEnv.Http(signedAddress, THttpOptions{});
        // A failed request ends without a message and leaves the current list.
        if (!response.Ok)
            return;
        OnUi([&] {
            LoadServerInfoFromString(response.Body);
            FEnv.Print(TMessageType::mtNormal, "服务器列表信息获取完毕");
        });
    };
    // While held, a later call replaces an earlier held download, so only the last one runs.
    if (FHoldDownloads)
        FHeldDownload = std::move(download);
    else
        FEnv.StartWorker(std::move(download));
}

bool TListRetrieval::LoadServerInfoFromString(const std::string& text) {
    // The flag comes from the loaded mod list. The deciphered text is what is kept and cached.
    const std::string list =
        FServerInfo.Modinfo().FisEncrypt ? OpenEncipheredServerList(text) : text;
    const bool loaded = FServerInfo.LoadServerListFromJSONString(list);
    // Display defaults and local settings are applied even when the load failed, before the
    // fallback below.
    FEnv.SetDisplayDefaults(DisplayDefaultsOf(FServerInfo));
    FEnv.ReloadLocalSettings();
    if (loaded) {
        FLastServerListText = list;
        if (!FEnv.CachePath.empty())
            SaveServerListCache(FEnv.CachePath, FLastServerListText);
    } else {
        // Reloads the previous good list. When that text is itself empty or invalid, this load
        // fails too and nothing is cached.
        FServerInfo.LoadServerListFromJSONString(FLastServerListText);
    }
    // The tree is filled whether or not the new list loaded.
    FEnv.LoadGameList();
    return loaded;
}

} // namespace tarn
