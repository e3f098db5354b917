// Whole-launcher fault runs: the real branded launcher started as a player starts it, against
// tarn-opsim's list service and download host, so that its own start-up pass settles the client
// folder beside it ("GameClient" + channel), downloads the client package and unpacks it. Each
// run is then cut where it hurts: killed while unpacking, sharing its client folder with a
// launcher of another title, or out of disk space.

#include "launcherruns/LauncherRun.h"

#include "launcherruns/LauncherBrand.h"
#include "opsim/OpsimProcess.h"
#include "update/ArchiveMaker.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::Noise;
using test::ReadOr;
using test::TLauncherRun;
using test::TZipEntry;
using test::WaitFor;

constexpr int kChannel = 4711;

// The client executable first, as the package lists it, then count data files.
std::vector<TZipEntry> ClientPackage(int count, size_t size) {
    std::vector<TZipEntry> entries = {{"Game.exe", "stand-in client"}};
    for (int i = 0; i < count; ++i)
        entries.emplace_back("data/part" + std::to_string(i) + ".pak", Noise(size, 7 + i));
    return entries;
}

class LauncherRunTest : public ::testing::Test {
protected:
    // Serves package as the client package (at rateBytes a second when given) behind a mod
    // list and server list that the launchers' records point at.
    void Serve(std::vector<TZipEntry> package, int rateBytes = 0) {
        FPackage = std::move(package);
        test::WriteZip(FSite / "mod_brisk.zip", FPackage);
        nlohmann::json download = {{"file", FSite / "mod_brisk.zip"}};
        if (rateBytes > 0)
            download["rateBytes"] = rateBytes;
        // No gate answers: the runs are about the client folder.
        nlohmann::json scenario =
            test::ListService(test::ClientModList(), {{"document", test::OneServerList(1)}});
        scenario["downloads"] = {{"/client/mod_brisk.zip", download}};
        test::ServeVersionAndPatch(scenario, FSite.Path());
        FOpsim = std::make_unique<test::TOpsimProcess>(scenario);
    }

    // A launcher of its own title and file name in the download folder, where launchers of
    // the same channel share the client folder.
    std::string Brand(const std::string& title, const std::string& appName) {
        const nlohmann::json config = {{"sTitle", title},
                                       {"sAppName", appName},
                                       {"nGMChannel", kChannel},
                                       {"ServerListURL", FOpsim->Origin() + "/gateway"},
                                       {"sGameAddress", "mods"}};
        return test::BrandLauncher(config, FSite.Path(), FDownloads + appName);
    }

    std::string Client() const {
        return FDownloads + "GameClient" + std::to_string(kChannel) + "/";
    }
    std::string Home() const { return FRoot / "home"; }
    std::string Log() const { return test::LauncherLog(Home()); }
    size_t PassEnds() const { return test::CountOf(Log(), "download pass: "); }
    // Waits for the n-th end of a client-package pass and answers how it ended.
    std::string PassEnd(size_t n) const {
        if (!WaitFor([&] { return PassEnds() >= n; }))
            return "no end of pass " + std::to_string(n) + " in the log:\n" + Log();
        return test::NthLineWith(Log(), "download pass: ", n);
    }

    // Entries of the package that are missing or differ in the client folder.
    std::vector<std::string> Damaged() const {
        std::vector<std::string> damaged;
        for (const TZipEntry& entry : FPackage)
            if (ReadOr(Client() + entry.Name, "(missing)") != entry.Content)
                damaged.push_back(entry.Name);
        return damaged;
    }

    test::TTempFolder FRoot;
    test::TTempFolder FSite;
    const std::string FDownloads = FRoot / "downloads/";
    std::vector<TZipEntry> FPackage;
    std::unique_ptr<test::TOpsimProcess> FOpsim;
};

// Killed (SIGKILL) while it unpacks the client package, the launcher leaves some files written,
// one perhaps half. The next start must not take that client as complete: its pass unpacks the
// package again, so every file ends byte-identical to the package, and the launcher still ends
// cleanly on SIGTERM.
TEST_F(LauncherRunTest, KilledWhileUnpackingTheNextStartRepairsTheClient) {
    Serve(ClientPackage(600, 32 * 1024));
    const std::string launcher = Brand("RunKill", "runkill");
    {
        TLauncherRun first(launcher, Home());
        // The executable comes first in the package; the data files after it are still to come.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(Client() + "Game.exe"); })) << Log();
        first.Kill();
    }
    ASSERT_FALSE(Damaged().empty()) << "the unpacking ended before the launcher was killed";
    ASSERT_EQ(PassEnds(), 0u);

    TLauncherRun second(launcher, Home());
    EXPECT_EQ(PassEnd(1), "download pass: 更新完成...");
    EXPECT_EQ(Damaged(), std::vector<std::string>{});
    EXPECT_EQ(second.Terminate(), 0) << Log();
}

// Two launchers of different titles (so the one-launcher-per-title guard lets both run) in one
// download folder with the same channel share one client folder and update it at the same
// time. Neither may spoil the other's files: both passes end complete, the client is the
// package byte for byte, each keeps its own launcher copy, and each title keeps its settings.
TEST_F(LauncherRunTest, LaunchersOfTwoTitlesShareOneClientFolder) {
    // Slow enough that both transfers would run at once.
    Serve(ClientPackage(200, 32 * 1024), 4 * 1024 * 1024);
    const std::vector<std::pair<std::string, std::string>> titles = {{"RunAlpha", "alpha"},
                                                                     {"RunBeta", "beta"}};
    fs::create_directories(Home() + "/cache/tarnwick");
    fs::permissions(Home() + "/cache/tarnwick", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> launchers;
    for (const auto& [title, appName] : titles) {
        launchers.push_back(Brand(title, appName));
        test::WriteFile(Home() + "/cache/tarnwick/" + title + ".ini",
                        "[Client]\r\nAccount=" + appName + "\r\nResolution=8\r\n");
    }
    // The second starts while the first one's transfer is under way, when the package on
    // disk is partial (its bytes wait beside it): the moment a second writer would spoil it.
    std::vector<std::unique_ptr<TLauncherRun>> runs;
    runs.push_back(std::make_unique<TLauncherRun>(launchers[0], Home()));
    ASSERT_TRUE(WaitFor([&] { return ReadOr(Client() + "mod_brisk.zip.part").size() > 0; }))
        << Log();
    runs.push_back(std::make_unique<TLauncherRun>(launchers[1], Home()));

    EXPECT_EQ(PassEnd(1), "download pass: 更新完成...");
    EXPECT_EQ(PassEnd(2), "download pass: 更新完成...");
    EXPECT_EQ(Damaged(), std::vector<std::string>{});
    for (size_t i = 0; i < titles.size(); ++i) {
        const auto& [title, appName] = titles[i];
        SCOPED_TRACE(title);
        EXPECT_EQ(ReadOr(Client() + appName + ".exe"), test::ReadFile(launchers[i]));
        EXPECT_EQ(runs[i]->Terminate(), 0);
        const std::string settings = ReadOr(Home() + "/cache/tarnwick/" + title + ".ini");
        EXPECT_NE(settings.find("Account=" + appName), std::string::npos) << settings;
    }
}

// A full disk while the package is written (its transfer, or the last buffered bytes of it) or
// unpacked: the pass says so in the status line instead of "更新完成...", no truncated file is
// taken as complete, and once space is back the next start completes the client (and replaces
// the launcher copy that could not be written either).
TEST_F(LauncherRunTest, FullDiskIsReportedAndTheNextStartCompletesTheClient) {
    struct TCase {
        const char* Name;
        std::vector<TZipEntry> Package;
        std::function<rlim_t(uintmax_t packageSize)> Limit;
        bool Unpacked; // the transfer completed and the unpacking ran out of space
    };
    const std::vector<TCase> cases = {
        {"transfer", ClientPackage(3, 4 << 20), [](uintmax_t) { return 4 << 20; }, false},
        // The transfer writes through a 1 MiB buffer; this limit falls within its last fill.
        {"last buffered bytes", ClientPackage(3, (4 << 20) + 300000),
         [](uintmax_t size) { return size - 100000; }, false},
        {"unpacking",
         {{"Game.exe", "stand-in client"}, {"data/big.pak", std::string(12 << 20, 'x')}},
         [](uintmax_t) { return 4 << 20; },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(FRoot.Path());
        fs::create_directories(FRoot.Path());
        Serve(c.Package);
        const std::string launcher = Brand("RunFull", "runfull");
        const rlim_t limit = c.Limit(fs::file_size(FSite / "mod_brisk.zip"));
        {
            TLauncherRun full(launcher, Home(), limit);
            EXPECT_EQ(PassEnd(1),
                      "download pass: 更新未完成：磁盘空间不足，请清理磁盘后重新打开登陆器");
            EXPECT_EQ(full.Terminate(), 0) << Log();
        }
        EXPECT_EQ(fs::exists(Client() + "Game.exe"), c.Unpacked);
        EXPECT_FALSE(Damaged().empty());

        TLauncherRun roomy(launcher, Home());
        EXPECT_EQ(PassEnd(2), "download pass: 更新完成...");
        EXPECT_EQ(Damaged(), std::vector<std::string>{});
        EXPECT_EQ(ReadOr(Client() + "runfull.exe"), test::ReadFile(launcher));
        EXPECT_EQ(roomy.Terminate(), 0) << Log();
    }
}

} // namespace
} // namespace tarn
