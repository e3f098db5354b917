/*
 * Tests the server-list retrieval against a loopback HTTP service, with every outside hook of the
 * retrieval replaced by a recording one. The fixture's hooks run UI steps inline while raising
 * FOnUi, queue workers in FWorkers until RunWorkers drains them, and keep a fake clock: FTick in
 * milliseconds and FNow in seconds. Only requests and sleeps move that clock, so retry spacing and
 * time limits are checked without waiting. TListService answers each path from a queue of canned
 * pages and records every request, and TRefusedAddress gives a port that refuses connections. The
 * fixture and FRetrieval live across the cases of a table, so each case resets the service,
 * events, clock logs and cache first. TThreadedLaunch runs the same retrieval on real threads to
 * check the order in which status texts reach the UI.
 */
#include "serverlist/ListRetrieval.h"

#include "config/Base64.h"
#include "config/SealedText.h"
#include "config/TarnSettings.h"
#include "platform/CodePage.h"
#include "serverlist/LargeListInputs.h"
#include "serverlist/ServerInfo.h"
#include "serverlist/ServerListCache.h"
#include "serverlist/Signing.h"
#include "support/LoopbackServer.h"
#include "support/TestSocket.h"
#include "support/TestSupport.h"

#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace tarn {
namespace {

// User-Agent that the gateway and mod-list requests must carry; the server-list request is checked
// not to carry it.
constexpr char kListUserAgent[] = "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";
// Starting value of FNow. The expected signed addresses are built from it, so they match only
// while no sleep has moved FNow on.
constexpr int64_t kStartTime = 1700000000;

// One canned answer of the loopback service; the status is 200 unless given.
struct TPage {
    int Status = 200;
    std::string Body;
};

// What the service records for each request; the tests use it to check signed addresses and the
// list headers.
struct TRequest {
    std::string Path;
    std::string Target; // path and query as sent
    std::string UserAgent;
    std::string CacheControl;
};

// A loopback list service: each path answers its pages in turn, the last one repeatedly;
// unknown paths answer 404.
class TListService {
public:
    // One catch-all GET handler is registered before the server starts, so every path goes through
    // the page queues. It runs on the server's threads, hence the mutex shared with Serve,
    // Requests and Reset.
    TListService() {
        FServer.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(FMutex);
            // The request is recorded before the page lookup, so paths answered with 404 also show
            // up in Requests and Paths.
            FRequests.push_back({req.path, req.target, req.get_header_value("User-Agent"),
                                 req.get_header_value("Cache-Control")});
            auto pages = FPages.find(req.path);
            if (pages == FPages.end()) {
                res.status = 404;
                return;
            }
            // The page is copied before any pop, and a queue of one page is never popped, so the
            // last page repeats: with {503, 200} the first request gets 503 and every later one
            // 200.
            const TPage page = pages->second.front();
            if (pages->second.size() > 1)
                pages->second.pop_front();
            res.status = page.Status;
            res.set_content(page.Body, "text/html; charset=utf-8");
        });
        FLoopback.Start();
    }
    // Stops the loopback server before the page and request members it reads are destroyed.
    ~TListService() { FLoopback.Stop(); }

    std::string Url(const std::string& path) const { return FLoopback.Url(path); }
    // Replaces the whole queue for the path, dropping any pages left from an earlier Serve.
    void Serve(const std::string& path, std::deque<TPage> pages) {
        std::lock_guard lock(FMutex);
        FPages[path] = std::move(pages);
    }
    // Returns a copy taken under the lock, so the caller can read it while the server thread keeps
    // appending.
    std::vector<TRequest> Requests() {
        std::lock_guard lock(FMutex);
        return FRequests;
    }
    // Paths in the order the requests arrived, which the tests compare against the expected order
    // of attempts.
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const auto& request : Requests())
            paths.push_back(request.Path);
        return paths;
    }
    // After Reset every path answers 404 until it is served again, so each table case re-serves
    // the pages it needs.
    void Reset() {
        std::lock_guard lock(FMutex);
        FPages.clear();
        FRequests.clear();
    }

private:
    test::TLoopbackServer FLoopback;
    // Refers into FLoopback, which is declared first, so the reference binds to a constructed
    // member.
    httplib::Server& FServer = FLoopback.Server;
    std::mutex FMutex;
    std::map<std::string, std::deque<TPage>> FPages;
    std::vector<TRequest> FRequests;
};

// An address that refuses connections.
class TRefusedAddress {
public:
    // Each call gives an address on the same refusing port; only the path differs.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort.Port()) + path;
    }

private:
    test::TRefusedPort FPort;
};

// Minimal mod list whose first module names serverListUrl as its server list. With encrypted set
// it adds customData.isEncrypt = 1, the switch that lets sealed server lists open (see
// EncipheredServerListsOpenOnlyWhenTheModListSaysSo).
std::string ModList(const std::string& serverListUrl, bool encrypted = false) {
    nlohmann::json doc = {{"resVer", "3"},
                          {"modData", {{{"id", "7"}, {"srvlist", serverListUrl}}}}};
    if (encrypted)
        doc["customData"] = {{"isEncrypt", 1}};
    return doc.dump();
}

// A server list with one group holding one server.
std::string ServerList(const std::string& group, const std::string& server) {
    // The group and the entry share tag 1, so the one server joins the one group and Servers()
    // reads "group/server".
    return nlohmann::json{
        {"srvRoot", "lists.example"},
        {"serverGroup", {{{"tag", 1}, {"name", group}}}},
        {"serverData",
         {{{"tag", 1}, {"srvid", 3}, {"port", 7100}, {"srvname", server}, {"srvip", "10.0.0.3"}}}}}
        .dump();
}

// Gateway answer whose "data" array lists the candidate mod-list addresses in the order they are
// tried.
std::string Gateway(const std::vector<std::string>& candidates) {
    return nlohmann::json{{"data", candidates}}.dump();
}

// A body that is not JSON, as a maintenance page would send.
const std::string kHtmlPage = "<html><body>maintenance</body></html>";

// The retrieval with every outside part recorded: UI steps run inline and note that they ran
// on the "UI thread", workers queue until the test runs them, and the clock is the test's.
class ListRetrievalTest : public ::testing::Test {
protected:
    // FInfo and FGameType are declared before FRetrieval, so they are constructed by the time it
    // receives them.
    ListRetrievalTest() : FRetrieval(FInfo, FGameType, Environment()) {}

    // Each hook asserts on FOnUi which thread it is running on: printing and the display, settings
    // and game-list steps must run inside a UI step, and HTTP must not.
    TListEnvironment Environment() {
        TListEnvironment env;
        env.Print = [this](TMessageType kind, const std::string& text) {
            EXPECT_TRUE(FOnUi) << text;
            // Events keep errors as "E text" and notices as "N text"; the expected event lists in
            // the tests use the same prefixes.
            const char* prefix = kind == TMessageType::mtError ? "E " : "N ";
            FEvents.push_back(prefix + text);
        };
        // Runs the step at once under the UI flag; a step that posts another step from inside
        // itself fails the nesting check.
        env.RunOnUi = [this](const std::function<void()>& step) {
            EXPECT_FALSE(FOnUi) << "UI steps nest";
            FOnUi = true;
            step();
            FOnUi = false;
        };
        // Workers only queue here; nothing runs until RunWorkers, so a test sees the state before
        // and after the worker part.
        env.StartWorker = [this](std::function<void()> work) {
            FWorkers.push_back(std::move(work));
        };
        // Each request is logged with the tick it began at and then moves FTick on by
        // FRequestCostMs, so a nonzero cost makes every request take that long on the fake clock.
        env.Http = [this](const std::string& url, const THttpOptions& options) {
            EXPECT_FALSE(FOnUi) << "a request would block the UI: " << url;
            FRequestTicks.emplace_back(url, FTick);
            THttpResponse response = HttpGet(url, options);
            FTick += FRequestCostMs;
            return response;
        };
        env.Now = [this] { return FNow; };
        env.TickMs = [this] { return FTick; };
        // Sleeping waits for nothing and only moves both clocks: 2500 ms adds 2500 to FTick and 2
        // to FNow, because the seconds are truncated.
        env.Sleep = [this](uint64_t ms) {
            FSleeps.push_back(ms);
            FTick += ms;
            FNow += static_cast<int64_t>(ms / 1000);
        };
        env.SetDisplayDefaults = [this](const TDisplayDefaults& defaults) {
            EXPECT_TRUE(FOnUi);
            FDisplay = defaults;
            FEvents.push_back("display");
        };
        env.ReloadLocalSettings = [this] {
            EXPECT_TRUE(FOnUi);
            FEvents.push_back("settings");
        };
        env.LoadGameList = [this] {
            EXPECT_TRUE(FOnUi);
            FEvents.push_back("gamelist");
        };
        // The cache file lies in the test's own temporary folder, so each test starts with no
        // cache unless it writes one.
        env.CachePath = CachePath();
        return env;
    }

    std::string CachePath() const { return FFolder / "lists.txt"; }

    // Runs a UI step the way the launcher's UI thread does.
    bool OnUi(const std::function<bool()>& step) {
        FOnUi = true;
        const bool result = step();
        FOnUi = false;
        return result;
    }

    // Runs workers first in, first out; a worker queued by a running worker is run by the same
    // loop.
    void RunWorkers() {
        while (!FWorkers.empty()) {
            std::function<void()> work = std::move(FWorkers.front());
            FWorkers.pop_front();
            work();
        }
    }

    // "group/name" of each server in list order.
    std::vector<std::string> Servers() const {
        std::vector<std::string> servers;
        for (const TServerItem& item : FInfo.ServerList())
            servers.push_back(item.GroupName() + "/" + item.DisplayName());
        return servers;
    }

    // Ticks of the requests whose address starts with prefix.
    std::vector<uint64_t> TicksOf(const std::string& prefix) const {
        std::vector<uint64_t> ticks;
        for (const auto& [url, tick] : FRequestTicks)
            if (url.rfind(prefix, 0) == 0)
                ticks.push_back(tick);
        return ticks;
    }

    // A single page, which the service then repeats for every request to the path.
    void ServeServerList(const std::string& path, const std::string& body) {
        FService.Serve(path, {{200, body}});
    }

    TListService FService;
    TRefusedAddress FRefused;
    test::TTempFolder FFolder;
    TServerInfo FInfo;
    std::string FGameType;
    bool FOnUi = false;
    std::vector<std::string> FEvents;
    std::deque<std::function<void()>> FWorkers;
    // Fake millisecond clock read by TickMs; only requests and sleeps move it.
    uint64_t FTick = 5000;
    // Fake seconds clock read by Now; only Sleep moves it.
    int64_t FNow = kStartTime;
    // Milliseconds each request adds to FTick after it is logged; zero makes requests free.
    uint64_t FRequestCostMs = 0;
    std::vector<std::pair<std::string, uint64_t>> FRequestTicks;
    std::vector<uint64_t> FSleeps;
    TDisplayDefaults FDisplay;
    TListRetrieval FRetrieval;
};

// For each gateway behaviour and request cost, checks what QueryGateway returns, how many times it
// asks the gateway, and the gaps between attempts on the fake clock.
TEST_F(ListRetrievalTest, GatewayAttemptsFollowTheRetrySchedule) {
    const std::string good = "/gsl/main/good";
    const struct {
        const char* Name;
        std::deque<TPage> Answers; // empty: the gateway cannot be reached
        uint64_t RequestCostMs;
        bool Result;
        size_t Attempts;
        bool Spaced; // each attempt begins more than 10 000 ms after the one before
    } cases[] = {
        {"no candidates", {{200, Gateway({})}}, 0, false, 4, true},
        {"unreachable", {}, 0, false, 4, false},
        {"refusing", {{500, ""}}, 0, false, 4, false},
        {"no candidates, then one",
         {{200, Gateway({})}, {200, Gateway({FService.Url(good)})}},
         0,
         true,
         2,
         true},
        {"refusing, then a candidate",
         {{503, ""}, {200, Gateway({FService.Url(good)})}},
         0,
         true,
         2,
         false},
        // Slow answers run into the 360 000 ms limit before the fourth attempt.
        {"slow, no candidates", {{200, Gateway({})}}, 200000, false, 2, true},
        {"slow, refusing", {{500, ""}}, 130000, false, 3, true},
        {"slow within the limit", {{500, ""}}, 100000, false, 4, true},
    };
    // The fixture lives across cases, so pages, logs and the request cost are reset before each
    // one.
    for (const auto& c : cases) {
        FService.Reset();
        FService.Serve(good, {{200, ModList("")}});
        FRequestTicks.clear();
        FSleeps.clear();
        FRequestCostMs = c.RequestCostMs;
        // An empty answer queue means the gateway is placed on the refusing port instead of the
        // service.
        const std::string gateway =
            c.Answers.empty() ? FRefused.Url("/gateway") : FService.Url("/gateway");
        if (!c.Answers.empty())
            FService.Serve("/gateway", c.Answers);
        // Built from FNow before the call. Sleeps during the call move FNow, so matching this
        // address at the end shows that every attempt kept the first request time.
        const std::string query = GatewayQueryAddress(gateway, FNow);

        EXPECT_EQ(FRetrieval.QueryGateway(gateway), c.Result) << c.Name;

        const std::vector<uint64_t> ticks = TicksOf(gateway);
        // Worked bound for the slow cases: at 130 000 ms per request a fourth attempt could begin
        // no earlier than 390 000 ms after the first, which is past the 360 000 ms limit.
        ASSERT_EQ(ticks.size(), c.Attempts) << c.Name;
        for (size_t i = 1; i < ticks.size(); ++i) {
            // A gap above 10 000 ms means a pause came between attempts; unspaced cases retry
            // straight away.
            EXPECT_EQ(ticks[i] - ticks[i - 1] > 10000, c.Spaced) << c.Name << " attempt " << i;
            // Each request moves FTick by its cost before the next one begins, so no gap can be
            // shorter than that cost.
            EXPECT_GE(ticks[i] - ticks[i - 1], c.RequestCostMs) << c.Name;
        }
        // With free requests and no spacing the sleep hook is never called at all.
        if (!c.Spaced && c.RequestCostMs == 0) {
            EXPECT_TRUE(FSleeps.empty()) << c.Name;
        }
        // One request time for the whole call, although the clock moved on.
        for (const auto& [url, tick] : FRequestTicks)
            if (url.rfind(gateway, 0) == 0) {
                EXPECT_EQ(url, query) << c.Name;
            }
    }
}

// QueryGatewayOnce's result as the table expects it: 1 when a candidate's mod list loaded, -1 for
// a gateway 404 or when the last candidate refused the connection, and 0 otherwise.
TEST_F(ListRetrievalTest, GatewayAnswerDecidesWhichCandidatesAreTried) {
    // A refused candidate never reaches the service, so it never appears in the recorded paths.
    const std::string refused = FRefused.Url("/gsl/main/gone");
    const struct {
        const char* Name;
        TPage GatewayPage;
        int Answer;
        std::vector<std::string> Requested; // after the gateway
    } cases[] = {
        {"not JSON", {200, kHtmlPage}, 0, {}},
        {"no data", {200, R"({"msg":"ok"})"}, 0, {}},
        {"data not an array", {200, R"({"data":"/gsl/main/good"})"}, 0, {}},
        {"no candidates", {200, Gateway({})}, 0, {}},
        {"candidate nested too deep",
         {200, R"({"data":[)" + test::NestedArrays(100000) + "]}"},
         0,
         {}},
        {"second of three loads",
         {200, Gateway({FService.Url("/gsl/main/missing"), FService.Url("/gsl/main/good"),
                        FService.Url("/gsl/main/other")})},
         1,
         {"/gsl/main/missing", "/gsl/main/good"}},
        {"page instead of a mod list",
         {200, Gateway({FService.Url("/gsl/main/page")})},
         0,
         {"/gsl/main/page"}},
        {"last candidate unreachable",
         {200, Gateway({FService.Url("/gsl/main/page"), refused})},
         -1,
         {"/gsl/main/page"}},
        {"unreachable, then a page",
         {200, Gateway({refused, FService.Url("/gsl/main/page")})},
         0,
         {"/gsl/main/page"}},
        // 401 and 407 complete a list request; their bodies count.
        {"candidate answers 401",
         {200, Gateway({FService.Url("/gsl/main/unauthorised")})},
         1,
         {"/gsl/main/unauthorised"}},
        {"gateway answers 407",
         {407, Gateway({FService.Url("/gsl/main/good")})},
         1,
         {"/gsl/main/good"}},
        {"gateway answers 404", {404, Gateway({FService.Url("/gsl/main/good")})}, -1, {}},
    };
    // Every case serves the same candidates. "/gsl/main/missing" is never served, so it answers
    // 404 and the next candidate is tried.
    for (const auto& c : cases) {
        FService.Reset();
        FService.Serve("/gateway", {c.GatewayPage});
        FService.Serve("/gsl/main/good", {{200, ModList("")}});
        FService.Serve("/gsl/main/other", {{200, ModList("")}});
        FService.Serve("/gsl/main/page", {{200, kHtmlPage}});
        FService.Serve("/gsl/main/unauthorised", {{401, ModList("")}});

        // Only one gateway attempt is made here, so the first recorded path must be the gateway
        // and the rest are the candidates.
        EXPECT_EQ(FRetrieval.QueryGatewayOnce(FService.Url("/gateway")), c.Answer) << c.Name;
        std::vector<std::string> paths = FService.Paths();
        ASSERT_FALSE(paths.empty()) << c.Name;
        EXPECT_EQ(paths.front(), "/gateway") << c.Name;
        paths.erase(paths.begin());
        EXPECT_EQ(paths, c.Requested) << c.Name;
    }
    // Empty gateway and mod-list addresses both give 0.
    EXPECT_EQ(FRetrieval.QueryGatewayOnce(""), 0);
    EXPECT_EQ(FRetrieval.DownLoadModList(""), 0);
}

// Gateway, a page-answering candidate, the real mod list and the server list are served, so four
// requests are expected in that order.
TEST_F(ListRetrievalTest, ListRequestsAreSignedAndCarryTheListHeaders) {
    const std::string candidate = FService.Url("/gsl/main/abc/gsl/auth/mod_list_auth");
    const std::string page = FService.Url("/gsl/main/def");
    FService.Serve("/gateway", {{200, Gateway({page, candidate})}});
    FService.Serve("/gsl/main/def", {{200, kHtmlPage}});
    FService.Serve("/gsl/main/abc/gsl/auth/mod_list_auth",
                   {{200, ModList(FService.Url("/gsl/main/abc/gsl/auth/server_list_auth"))}});
    FService.Serve("/gsl/main/abc/gsl/auth/server_list_auth", {{200, ServerList("一区", "烈焰")}});

    ASSERT_TRUE(FRetrieval.QueryGateway(FService.Url("/gateway")));
    // The server list is fetched by a worker, so the fourth request exists only after the workers
    // have run.
    RunWorkers();

    // Target holds the path and query as sent, so the origin plus Target rebuilds the full address
    // for comparison with the signed ones.
    const std::string origin = FService.Url("");
    const std::vector<TRequest> requests = FService.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string expected[] = {
        GatewayQueryAddress(FService.Url("/gateway"), kStartTime),
        SignedListAddress(page, kModListServicePath, kStartTime),
        SignedListAddress(candidate, kModListServicePath, kStartTime),
        SignedListAddress(FService.Url("/gsl/main/abc/gsl/auth/server_list_auth"),
                          kServerListServicePath, kStartTime),
    };
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(origin + requests[i].Target, expected[i]);
    // Only the gateway and the two mod-list requests carry the list headers.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].UserAgent, kListUserAgent) << requests[i].Path;
        EXPECT_EQ(requests[i].CacheControl, "no-cache") << requests[i].Path;
    }
    // The server list goes out with the client's own headers.
    EXPECT_NE(requests[3].UserAgent, kListUserAgent);
    EXPECT_EQ(Servers(), std::vector<std::string>{"一区/烈焰"});
}

// The answer is known once the mod list is in; the server list it names is fetched by the same
// worker afterwards, so that CheckServerInfo ends only when the server list has arrived.
TEST_F(ListRetrievalTest, GatewayModListDownloadsTheServerListBeforeTheCheckEnds) {
    FService.Serve("/gateway", {{200, Gateway({FService.Url("/gsl/main/m")})}});
    FService.Serve("/gsl/main/m", {{200, ModList(FService.Url("/gsl/main/s"))}});
    ServeServerList("/gsl/main/s", ServerList("一区", "烈焰"));

    // CheckServerInfo takes the gateway followed by the first and second backup address; here both
    // backups are empty and the callback records the answer among the events.
    EXPECT_TRUE(FRetrieval.CheckServerInfo({FService.Url("/gateway"), "", ""}, [this](bool answer) {
        FEvents.push_back(answer ? "answered true" : "answered false");
    }));
    // The answer event comes after the mod-list notice and before the server-list notices, and the
    // display, settings and game-list steps run before the final notice.
    EXPECT_EQ(FEvents, (std::vector<std::string>{"N 更新登陆器列表完成...", "answered true",
                                                 "N 开始请求服务器列表信息", "display", "settings",
                                                 "gamelist", "N 服务器列表信息获取完毕"}));
    EXPECT_EQ(Servers(), std::vector<std::string>{"一区/烈焰"});
    EXPECT_EQ(FRetrieval.LastServerListText(), ServerList("一区", "烈焰"));
    // A server list that loads is also written to the cache file.
    EXPECT_EQ(LoadServerListCache(CachePath()), ServerList("一区", "烈焰"));
}

// The gateway is always refused, so after its four attempts the first backup, the second backup
// and then the cache are tried, each only when the one before failed.
TEST_F(ListRetrievalTest, BackupsAndCacheAreTriedInOrder) {
    const std::string kGatewayFailed = "N 获取主服务器列表信息失败,正在尝试获取1号备用列表";
    const std::string kFirstFailed = "N 获取1号备用服务器列表信息失败,正在尝试获取2号备用列表";
    const std::string kNoList = "N 无法获取服务器列表...";
    const std::string kNoAddress = "E 获取登陆器列表失败...";
    const std::string kDone = "N 更新登陆器列表完成...";
    // A backup's mod list names a server list that is not served: it is asked for, in vain.
    const std::string kListAsked = "N 开始请求服务器列表信息";
    // The cached list has its own group and server, so servers that came from the cache can be
    // told apart from downloaded ones.
    const std::string cached = ServerList("旧区", "旧服");
    const struct {
        const char* Name;
        std::string Backup1;
        std::string Backup2;
        bool Cache;
        bool Result;
        std::vector<std::string> Events;
        std::vector<std::string> Servers;
        std::vector<std::string> Requested;
    } cases[] = {
        // A completed request is success, even when it brought a page instead of a mod list.
        {"first backup answers a page",
         FService.Url("/backup/page"),
         FService.Url("/backup/mod"),
         true,
         false,
         {kGatewayFailed, kNoAddress},
         {},
         {"/backup/page"}},
        {"second backup loads",
         FService.Url("/backup/missing"),
         FService.Url("/backup/mod"),
         true,
         true,
         {kGatewayFailed, kFirstFailed, kDone, kListAsked},
         {},
         {"/backup/missing", "/backup/mod", "/gsl/main/s"}},
        {"no first backup",
         "",
         FService.Url("/backup/mod"),
         false,
         true,
         {kGatewayFailed, kFirstFailed, kDone, kListAsked},
         {},
         {"/backup/mod", "/gsl/main/s"}},
        {"cache",
         FService.Url("/backup/missing"),
         FService.Url("/backup/broken"),
         true,
         true,
         {kGatewayFailed, kFirstFailed, kNoList, kNoAddress, "display", "settings", "gamelist",
          kDone},
         {"旧区/旧服"},
         {"/backup/missing", "/backup/broken"}},
        {"nothing at all",
         "",
         "",
         false,
         false,
         {kGatewayFailed, kFirstFailed, kNoList, kNoAddress, "display", "settings", "gamelist"},
         {},
         {}},
    };
    for (const auto& c : cases) {
        FService.Reset();
        FService.Serve("/backup/page", {{200, kHtmlPage}});
        FService.Serve("/backup/mod", {{200, ModList(FService.Url("/gsl/main/s"))}});
        FService.Serve("/backup/broken", {{500, ModList(FService.Url("/gsl/main/s"))}});
        // The mod info's server-list address is cleared as well, since a backup in an earlier case
        // may have set it.
        FInfo.Clear();
        FInfo.Modinfo().SetServerLstUrl("");
        FEvents.clear();
        FWorkers.clear();
        FRequestTicks.clear();
        // The cache file is removed and, when the case wants it, written again, then read into the
        // retrieval before the check.
        std::filesystem::remove(CachePath());
        if (c.Cache) {
            ASSERT_TRUE(SaveServerListCache(CachePath(), cached));
        }
        FRetrieval.LoadServerListCache();

        // The backups are unsigned and go out as they are.
        EXPECT_EQ(FRetrieval.CheckServerInfo({FRefused.Url("/gateway"), c.Backup1, c.Backup2}),
                  c.Result)
            << c.Name;
        EXPECT_EQ(FEvents, c.Events) << c.Name;
        EXPECT_EQ(Servers(), c.Servers) << c.Name;
        EXPECT_EQ(FService.Paths(), c.Requested) << c.Name;
        // Every case makes exactly four gateway attempts before turning to any backup.
        EXPECT_EQ(TicksOf(FRefused.Url("/gateway")).size(), 4u) << c.Name;
    }
}

// A gateway of "local" or "" lists three local servers, followed by the cached list when there is
// one; CheckServerInfo returns whether a cache was there.
TEST_F(ListRetrievalTest, LocalModeShowsTheLocalServersAndTheCachedOnes) {
    const struct {
        const char* Gateway;
        bool Cache;
    } cases[] = {{"local", true}, {"", true}, {"local", false}};
    for (const auto& c : cases) {
        FInfo.Clear();
        FEvents.clear();
        std::filesystem::remove(CachePath());
        if (c.Cache) {
            ASSERT_TRUE(SaveServerListCache(CachePath(), ServerList("一区", "烈焰")));
        }
        FRetrieval.LoadServerListCache();

        EXPECT_EQ(FRetrieval.CheckServerInfo(
                      {c.Gateway, FService.Url("/backup/a"), FService.Url("/backup/b")}),
                  c.Cache)
            << c.Gateway;

        // Local entries are named after their host and port, all on port 7000.
        std::vector<std::string> servers = {"本地测试/本地测试(127.0.0.1:7000)",
                                            "本地测试/本地测试(192.168.0.1:7000)",
                                            "本地测试/本地测试(192.168.1.1:7000)"};
        // Settings and the game list are loaded once before the display defaults are set, and
        // again after them.
        std::vector<std::string> events = {"settings", "gamelist", "display", "settings",
                                           "gamelist"};
        if (c.Cache) {
            servers.push_back("一区/烈焰");
            events.push_back("N 更新登陆器列表完成...");
        }
        EXPECT_EQ(Servers(), servers) << c.Gateway;
        EXPECT_EQ(FEvents, events) << c.Gateway;
        const char* hosts[] = {"127.0.0.1", "192.168.0.1", "192.168.1.1"};
        for (size_t i = 0; i < 3; ++i) {
            const TServerItem& item = FInfo.ServerList().Items(i);
            EXPECT_EQ(item.Host(), hosts[i]);
            EXPECT_EQ(item.Port(), 7000);
            EXPECT_EQ(item.ImageIndex(), 1);
        }
        EXPECT_EQ(FInfo.ResFolder(), "TarnResource\\");
        // No request at all is made in local mode; the backup addresses are never asked.
        EXPECT_TRUE(FRequestTicks.empty());
    }
}

// Once a list has loaded, a later text that does not load restores that list into FInfo and leaves
// the remembered text and the cache untouched.
TEST_F(ListRetrievalTest, ServerListThatDoesNotLoadFallsBackToTheLastGoodOne) {
    const std::string good = ServerList("一区", "烈焰");
    ASSERT_TRUE(OnUi([&] { return FRetrieval.LoadServerInfoFromString(good); }));

    // A page, an empty text and truncated JSON, none of which loads.
    for (const std::string& bad : {std::string(kHtmlPage), std::string(), std::string("{\"srv")}) {
        // The tree is emptied first, so the expected servers can only have been put back by the
        // failed load.
        FInfo.Clear();
        EXPECT_FALSE(OnUi([&] { return FRetrieval.LoadServerInfoFromString(bad); })) << bad;
        EXPECT_EQ(Servers(), std::vector<std::string>{"一区/烈焰"}) << bad;
        EXPECT_EQ(FRetrieval.LastServerListText(), good);
        EXPECT_EQ(LoadServerListCache(CachePath()), good);
    }
}

// A list restored from the cache of an earlier run stays in use when a newly named list does not
// load.
TEST_F(ListRetrievalTest, FailedDownloadKeepsTheEarlierRunsList) {
    ASSERT_TRUE(SaveServerListCache(CachePath(), ServerList("一区", "烈焰")));
    FRetrieval.LoadServerListCache();
    FService.Serve("/gsl/main/invalid", {{200, kHtmlPage}});
    // The body is a valid list, but it comes with a 404 status.
    FService.Serve("/gsl/main/refused", {{404, ServerList("二区", "寒冰")}});

    // A list that does not load is replaced by the cached one.
    OnUi([&] {
        return FRetrieval.LoadModInfoFromStream(ModList(FService.Url("/gsl/main/invalid")));
    });
    RunWorkers();
    EXPECT_EQ(Servers(), std::vector<std::string>{"一区/烈焰"});
    EXPECT_EQ(LoadServerListCache(CachePath()), ServerList("一区", "烈焰"));

    // A download that fails leaves the tree alone, with no further message.
    FEvents.clear();
    OnUi([&] {
        return FRetrieval.LoadModInfoFromStream(ModList(FService.Url("/gsl/main/refused")));
    });
    RunWorkers();
    EXPECT_EQ(FEvents, std::vector<std::string>{"N 开始请求服务器列表信息"});
    EXPECT_TRUE(Servers().empty());
}

// The launcher's threads for real: workers start at once, and each UI step is handed to one
// "UI thread" (the test's) that runs the steps in the order they reach it.
class TThreadedLaunch {
public:
    // The hooks capture only this launch, so every Environment() built from one launch shares its
    // queue, counters and events.
    TListEnvironment Environment() {
        TListEnvironment env;
        env.Print = [this](TMessageType, const std::string& text) { FEvents.push_back(text); };
        // Posts a pointer to the step and blocks until FDone reaches this step's ticket, so the
        // step object on the poster's stack stays alive while the UI thread runs it.
        env.RunOnUi = [this](const std::function<void()>& step) {
            std::unique_lock lock(FLock);
            const uint64_t ticket = ++FPosted;
            FSteps.push_back(&step);
            FChanged.notify_all();
            FChanged.wait(lock, [&] { return FDone >= ticket; });
        };
        // FRunning is raised under the lock before the thread starts, so RunUi cannot see zero
        // workers before this one has begun.
        env.StartWorker = [this](std::function<void()> work) {
            std::lock_guard lock(FLock);
            ++FRunning;
            FThreads.emplace_back([this, work = std::move(work)] {
                work();
                // Lowering the count and notifying under the lock wakes RunUi so it can see that
                // the last worker has ended.
                std::lock_guard done(FLock);
                --FRunning;
                FChanged.notify_all();
            });
        };
        // Display, settings and game-list steps do nothing here; only the printed texts are
        // compared.
        env.SetDisplayDefaults = [](const TDisplayDefaults&) {};
        env.ReloadLocalSettings = [] {};
        env.LoadGameList = [] {};
        return env;
    }

    // Runs the UI steps until every worker has ended, then answers the status texts.
    std::vector<std::string> RunUi() {
        std::unique_lock lock(FLock);
        for (;;) {
            FChanged.wait(lock, [this] { return !FSteps.empty() || FRunning == 0; });
            if (FSteps.empty())
                break;
            const std::function<void()>* step = FSteps.front();
            FSteps.pop_front();
            lock.unlock();
            (*step)();
            lock.lock();
            // Steps run in posting order and tickets count up by one, so raising FDone releases
            // exactly the poster whose step just ran.
            ++FDone;
            FChanged.notify_all();
        }
        lock.unlock();
        for (std::thread& thread : FThreads)
            thread.join();
        return FEvents;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<const std::function<void()>*> FSteps;
    uint64_t FPosted = 0, FDone = 0;
    int FRunning = 0;
    std::vector<std::thread> FThreads;
    std::vector<std::string> FEvents; // UI thread only
};

// The mod list names a server list on a refusing port, so the server-list worker starts and then
// fails to fetch it. Print here keeps texts without the "N " prefix.
TEST(ListRetrievalThreads, StatusTextsReachTheUiInTheOrderOfTheFlow) {
    // The server-list worker's first text used to overtake the pass's outcome now and then.
    TListService service;
    TRefusedAddress refused;
    service.Serve("/gateway", {{200, Gateway({service.Url("/gsl/main/m")})}});
    service.Serve("/gsl/main/m", {{200, ModList(refused.Url("/gsl/main/list"))}});
    // The order depends on thread timing, so the flow is repeated 20 times with a fresh launch and
    // retrieval each time.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        TServerInfo info;
        std::string gameType;
        TThreadedLaunch launch;
        TListRetrieval retrieval(info, gameType, launch.Environment());
        bool available = false;
        // CheckServerInfo runs on a worker because RunOnUi blocks until RunUi runs the step;
        // called from the test thread it would wait forever.
        launch.Environment().StartWorker([&] {
            available = retrieval.CheckServerInfo({service.Url("/gateway"), "", ""});
        });
        EXPECT_EQ(launch.RunUi(),
                  (std::vector<std::string>{"更新登陆器列表完成...", "开始请求服务器列表信息"}));
        // available is written by the worker and read only after RunUi has joined every thread.
        EXPECT_TRUE(available);
    }
}

// The mod list's encryption switch decides whether a sealed text is opened: sealed or plain JSON
// loads with the switch on, a text with a different leading marker never loads, and a sealed text
// does not load with the switch off.
TEST_F(ListRetrievalTest, EncipheredServerListsOpenOnlyWhenTheModListSaysSo) {
    const std::string plain = ServerList("一区", "烈焰");
    // Sealed form of the list: its bytes in the ANSI code page, sealed and then Base64-encoded.
    const std::string sealed = Base64Encode(SealText(*Utf8ToAnsi(plain)));
    const std::string otherMarker =
        Base64Encode("Zz9zZz9z" + XXTEAEncrypt(plain, settings::kSealedTextKey));
    const struct {
        const char* Name;
        bool Encrypted;
        std::string Text;
        bool Loaded;
    } cases[] = {
        {"sealed", true, sealed, true},
        {"plain JSON with the switch on", true, plain, true},
        {"another marker", true, otherMarker, false},
        {"sealed with the switch off", false, sealed, false},
    };
    for (const auto& c : cases) {
        TServerInfo info;
        std::string gameType;
        TListEnvironment env = Environment();
        env.CachePath.clear();
        TListRetrieval retrieval(info, gameType, env);
        // The switch is set directly on the mod info, as a mod list with isEncrypt would set it.
        info.Modinfo().FisEncrypt = c.Encrypted;
        EXPECT_EQ(OnUi([&] { return retrieval.LoadServerInfoFromString(c.Text); }), c.Loaded)
            << c.Name;
        EXPECT_EQ(info.ServerList().Count(), c.Loaded ? 1u : 0u) << c.Name;
        // A text that does not load leaves no remembered text in a fresh retrieval, while a sealed
        // one is remembered as the opened plain JSON.
        EXPECT_EQ(retrieval.LastServerListText(), c.Loaded ? plain : "") << c.Name;
        if (c.Loaded) {
            EXPECT_EQ(info.ServerList().Items(0).GroupName(), "一区") << c.Name;
        }
    }
}

// The display defaults are taken from FInfo's fields on each load: ds1024 gives 1024×768, ds800
// gives 800×600 and dsNormal gives 0×0, and the three flags pass through unchanged.
TEST_F(ListRetrievalTest, DisplayDefaultsFollowTheServerInformation) {
    const struct {
        bool FullScreen;
        bool VBlank;
        bool Do3D;
        bool ClassicsUI;
        TDisplaySize Size;
        TDisplayDefaults Expected;
    } cases[] = {
        {false, true, true, true, TDisplaySize::ds1024, {false, true, true, true, 1024, 768}},
        {true, false, false, false, TDisplaySize::ds800, {true, false, false, false, 800, 600}},
        {false, false, true, false, TDisplaySize::dsNormal, {false, false, true, false, 0, 0}},
    };
    for (const auto& c : cases) {
        FInfo.FFullScreen = c.FullScreen;
        FInfo.FVBlank = c.VBlank;
        FInfo.FDo3D = c.Do3D;
        FInfo.FClassicsUI = c.ClassicsUI;
        FInfo.FDisplaySize = c.Size;
        FEvents.clear();
        OnUi([&] { return FRetrieval.LoadServerInfoFromString(ServerList("一区", "烈焰")); });
        EXPECT_EQ(FDisplay, c.Expected) << static_cast<int>(c.Size);
        // The settings file is read after the defaults, so that its values win.
        EXPECT_EQ(FEvents, (std::vector<std::string>{"display", "settings", "gamelist"}));
    }
}

} // namespace
} // namespace tarn
