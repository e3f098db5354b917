// The client-package pass against a real tarn-opsim: full package, patch, version file.

#include "update/DownLoads.h"

#include "ArchiveMaker.h"
#include "SmallDisk.h"
#include "opsim/OpsimProcess.h"
#include "platform/CodePage.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"
#include "update/DownMirror.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TZipEntry;
using test::WriteFile;

class DownLoadsTest : public ::testing::Test {
protected:
    DownLoadsTest() {
        test::WriteZip(FSite / "full.zip", {{"Client.exe", "client 1.0", TZipEntry::File, 0755},
                                            {"data/a.dat", "first data"},
                                            {"launcher.exe", "copy", TZipEntry::File, 0755}});
        test::WriteZip(FSite / "patch.zip", {{"data/a.dat", "patched data"}});
        WriteFile(FSite / "version.txt", R"({"version":"1.2"})");
    }

    void StartOpsim(bool brokenPatch, bool brokenFull = false) {
        FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{
            {"files", {{"/client/mod_brisk_version.txt", {{"file", FSite / "version.txt"}}}}},
            {"downloads",
             // Slowed down so that the mirror's samples see the transfer under way.
             {{"/client/mod_brisk.zip1.0",
               {{"file", FSite / "full.zip"}, {"rateBytes", 2000}, {"html", brokenFull}}},
              {"/client/mod_brisk_patch.zip1.0",
               {{"file", FSite / "patch.zip"}, {"html", brokenPatch}}}}}});
    }

    TDownEnvironment Environment() {
        TDownEnvironment environment;
        environment.ClientFolder = FClient.Path().string() + "/";
        environment.LauncherFolder = FClient.Path().string() + "/";
        environment.WinURL = "http://127.0.0.1:" + std::to_string(FOpsim->HttpPort()) + "/client/";
        environment.ResVer = "1.0";
        environment.EnvFilePath = [this] { return FClient / "env.json"; };
        environment.FileDescription = [](const std::string& path) -> std::string {
            if (path.ends_with("/Client.exe"))
                return "game Module";
            return path.ends_with("/launcher.exe") ? "游戏登陆器" : "";
        };
        return environment;
    }

    // Serves the packages (route below /client/ -> file in the site folder) and the version
    // file.
    void Serve(const std::map<std::string, std::string>& packages) {
        nlohmann::json downloads = nlohmann::json::object();
        for (const auto& [route, file] : packages)
            downloads["/client/" + route] = {{"file", FSite / file}};
        FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{
            {"files", {{"/client/mod_brisk_version.txt", {{"file", FSite / "version.txt"}}}}},
            {"downloads", downloads}});
    }

    // Runs one pass as the worker does and collects what the mirror showed; adjust changes the
    // launcher's side of it.
    std::vector<std::string> RunPass(const std::function<void(TDownEnvironment&)>& adjust = {}) {
        TDownShared shared;
        TDownEnvironment environment = Environment();
        if (adjust)
            adjust(environment);
        TDownLoads worker(shared, std::move(environment), false, false);
        TDownMirror mirror;
        std::vector<std::string> shown;
        FBarsFilled = false;
        std::thread thread([&] { worker.Execute(); });
        for (int64_t now = 0;; now += 30) {
            const TMirrorFrame frame = mirror.Tick(shared, now);
            if (frame.Text && !frame.Text->empty() &&
                (shown.empty() || shown.back() != *frame.Text))
                shown.push_back(*frame.Text);
            FBarsFilled = FBarsFilled || frame.FillBars;
            if (frame.Closing) {
                FClosingColour = frame.Colour;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        thread.join();
        FJobs = worker.JobCount();
        return shown;
    }

    test::TTempFolder FSite;
    test::TTempFolder FClient;
    std::unique_ptr<test::TOpsimProcess> FOpsim;
    size_t FJobs = 0;
    uint32_t FClosingColour = 0;
    bool FBarsFilled = false;
};

TEST_F(DownLoadsTest, AMissingClientIsFetchedPatchedAndThenLeftAlone) {
    StartOpsim(false);
    WriteFile(FClient / "env.json", "old");
    const std::vector<std::string> shown = RunPass();
    EXPECT_EQ(FJobs, 2u);
    EXPECT_EQ(ReadFile(FClient / "Game.exe"), "client 1.0"); // the "game Module" got its name
    EXPECT_FALSE(fs::exists(FClient / "Client.exe"));
    EXPECT_EQ(ReadFile(FClient / "launcher.exe"), "copy");
    EXPECT_EQ(ReadFile(FClient / "data/a.dat"), "patched data");
    EXPECT_EQ(ReadFile(FClient / "mod_brisk_version.txt"), R"({"version":"1.2"})");
    EXPECT_NE(ReadFile(FClient / "env.json"), "old"); // replaced by the sealed pass record
    EXPECT_EQ(shown.back(), "更新完成...");
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
        return text.starts_with("正在下载 mod_brisk.zip (") ||
               text.starts_with("正在解压缩 mod_brisk.zip");
    }));

    // Same version, client present: nothing to do.
    RunPass();
    EXPECT_EQ(FJobs, 0u);
}

TEST_F(DownLoadsTest, AFailedPatchKeepsTheOldVersionSoTheNextPassTriesAgain) {
    StartOpsim(true);
    WriteFile(FClient / "Game.exe", "client 1.0");
    WriteFile(FClient / "mod_brisk_version.txt", R"({"version":"1.1"})");
    // The pass says that it did not finish, in red, instead of "更新完成...".
    EXPECT_EQ(RunPass().back(), "更新未完成，请检查网络后重新打开登陆器");
    EXPECT_EQ(FClosingColour, kColourRed);
    EXPECT_FALSE(FBarsFilled);
    EXPECT_EQ(FJobs, 1u);
    EXPECT_EQ(ReadFile(FClient / "mod_brisk_version.txt"), R"({"version":"1.1"})");
    EXPECT_FALSE(fs::exists(FClient / "data/a.dat"));

    StartOpsim(false);
    EXPECT_EQ(RunPass().back(), "更新完成...");
    EXPECT_EQ(FClosingColour, kColourLime);
    EXPECT_TRUE(FBarsFilled);
    EXPECT_EQ(FJobs, 1u);
    EXPECT_EQ(ReadFile(FClient / "data/a.dat"), "patched data");
    EXPECT_EQ(ReadFile(FClient / "mod_brisk_version.txt"), R"({"version":"1.2"})");
}

// The patch builds on the full package: applied to a client that is not there it would record
// the new version, and the full package fetched next time would then stay unpatched.
TEST_F(DownLoadsTest, AFailedFullPackageEndsThePassBeforeThePatch) {
    StartOpsim(false, true);
    EXPECT_EQ(RunPass().back(), "更新未完成，请检查网络后重新打开登陆器");
    EXPECT_EQ(FJobs, 2u);
    EXPECT_FALSE(fs::exists(FClient / "mod_brisk_patch.zip"));
    EXPECT_FALSE(fs::exists(FClient / "mod_brisk_version.txt"));

    StartOpsim(false);
    EXPECT_EQ(RunPass().back(), "更新完成...");
    EXPECT_EQ(ReadFile(FClient / "data/a.dat"), "patched data");
    EXPECT_EQ(ReadFile(FClient / "mod_brisk_version.txt"), R"({"version":"1.2"})");
}

std::string Gbk(const std::string& utf8) {
    return Utf8ToAnsi(utf8).value();
}

// Packages zipped on a Chinese Windows arrive with their Chinese names at every level in both
// families. The rename pass after unpacking finds those names in UTF-8 already; a file that an
// older unpacking left under its GBK bytes does not replace the one just unpacked.
TEST_F(DownLoadsTest, ChineseNamesArriveDecodedInBothFamilies) {
    test::WriteZip(FSite / "cn.zip", {{"Client.exe", "client 1.0", TZipEntry::File, 0755},
                                      {Gbk("数据/"), "", TZipEntry::Folder, 0755},
                                      {Gbk("数据\\地图\\淺水.txt"), "shallow"},
                                      {Gbk("说明.txt"), "new readme"},
                                      test::Utf8Flagged({"数据/新.txt", "new"})});
    Serve({{"mod_brisk.zip1.0", "cn.zip"}, {"Velsaro.zip1.0", "cn.zip"}});
    for (const bool morrow : {false, true}) {
        SCOPED_TRACE(morrow ? "Morrow" : "default family");
        fs::remove_all(FClient.Path());
        fs::create_directories(FClient.Path());
        WriteFile(FClient / "mod_brisk_version.txt", R"({"version":"1.2"})");
        if (test::FileNamesAreBytes())
            WriteFile(FClient / Gbk("说明.txt"), "old readme");

        EXPECT_EQ(
            RunPass([&](TDownEnvironment& environment) { environment.Morrow = morrow; }).back(),
            "更新完成...");
        EXPECT_EQ(ReadFile(FClient / "数据/地图/淺水.txt"), "shallow");
        EXPECT_EQ(ReadFile(FClient / "数据/新.txt"), "new");
        EXPECT_EQ(ReadFile(FClient / "说明.txt"), "new readme");
        std::set<std::string> top;
        for (const fs::directory_entry& entry : fs::directory_iterator(FClient.Path()))
            top.insert(Utf8Text(entry.path().filename()));
        EXPECT_TRUE(top.count("数据")) << "one folder for the GBK and the UTF-8 name";
        if (test::FileNamesAreBytes()) {
            EXPECT_EQ(ReadFile(FClient / Gbk("说明.txt")), "old readme");
            EXPECT_EQ(top.count(Gbk("数据")), 0u);
        }
        EXPECT_TRUE(fs::exists(FClient / (morrow ? "Client.exe" : "Game.exe")));
    }
}

// The disk fills while the package is unpacked: its entries declare less than the disk holds,
// but each small file takes a whole block. The pass says that the disk is full, the marker
// stays, and once there is room the next pass unpacks the package again, although the client
// executable had arrived.
TEST_F(DownLoadsTest, AFullDiskWhileUnpackingIsReportedAndRepairedNextTime) {
    const test::TSmallDisk disk(1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    std::vector<TZipEntry> entries = {{"Game.exe", "client 1.0", TZipEntry::File, 0755}};
    for (int i = 0; i < 400; ++i)
        entries.emplace_back("data/" + std::to_string(i) + ".dat", "data " + std::to_string(i));
    test::WriteZip(FSite / "many.zip", entries);
    Serve({{"mod_brisk.zip1.0", "many.zip"}});
    WriteFile(disk / "mod_brisk_version.txt", R"({"version":"1.2"})");
    const auto onDisk = [&](TDownEnvironment& environment) {
        environment.ClientFolder = disk.Path() + "/";
    };

    EXPECT_EQ(RunPass(onDisk).back(), "更新未完成：磁盘空间不足，请清理磁盘后重新打开登陆器");
    EXPECT_TRUE(fs::exists(UnpackingMarker(disk / "mod_brisk.zip")));
    EXPECT_EQ(ReadFile(disk / "Game.exe"), "client 1.0");
    EXPECT_FALSE(fs::exists(disk / "data/399.dat"));

    ASSERT_TRUE(disk.Resize(8 * 1024 * 1024));
    EXPECT_EQ(RunPass(onDisk).back(), "更新完成...");
    EXPECT_FALSE(fs::exists(UnpackingMarker(disk / "mod_brisk.zip")));
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(ReadFile(disk / ("data/" + std::to_string(i) + ".dat")),
                  "data " + std::to_string(i));
}

// A package that cannot fit is not fetched at all, and one larger than the launcher accepts is
// refused with the server named as the cause; neither leaves a file behind.
TEST_F(DownLoadsTest, APackageTooLargeForTheDiskOrTheCeilingIsNotKept) {
    test::WriteZip(FSite / "big.zip",
                   {{"Game.exe", "client"}, {"data.pak", test::Noise(600000, 88172645u)}});
    Serve({{"mod_brisk.zip1.0", "big.zip"}});
    WriteFile(FClient / "mod_brisk_version.txt", R"({"version":"1.2"})");

    EXPECT_EQ(
        RunPass([](TDownEnvironment& environment) { environment.Transfer.MaxBytes = 1000; }).back(),
        "更新未完成：更新服务器发送的文件超出允许的大小，请联系游戏运营方");
    EXPECT_FALSE(fs::exists(FClient / "mod_brisk.zip"));

    const test::TSmallDisk disk(256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    WriteFile(disk / "mod_brisk_version.txt", R"({"version":"1.2"})");
    EXPECT_EQ(RunPass([&](TDownEnvironment& environment) {
                  environment.ClientFolder = disk.Path() + "/";
              }).back(),
              "更新未完成：磁盘空间不足，请清理磁盘后重新打开登陆器");
    EXPECT_EQ(fs::exists(disk / "mod_brisk.zip") ? fs::file_size(disk / "mod_brisk.zip") : 0u, 0u);
}

// A pass that cannot learn the published version cannot call the client up to date, and a page
// served in the version file's place (a captive portal's) is not saved over the real one.
TEST_F(DownLoadsTest, AVersionFileThatCannotBeFetchedOrReadFailsThePass) {
    WriteFile(FClient / "Game.exe", "client 1.0");
    WriteFile(FClient / "mod_brisk_version.txt", R"({"version":"1.1"})");
    const std::string unreadable = "更新未完成：版本信息无法识别：mod_brisk_version.txt";
    const struct {
        const char* Served; // nullptr: the host has no version file
        std::string Said;
    } cases[] = {
        {nullptr, "更新未完成：无法取得版本信息（服务器返回 404）"},
        {"<html><body>Please sign in to the network</body></html>", unreadable},
        {R"({"version":""})", unreadable},
        {R"({"release":"1.2"})", unreadable},
        {R"(["1.2"])", unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Served ? c.Served : "no version file");
        if (c.Served) {
            WriteFile(FSite / "version.txt", c.Served);
            StartOpsim(false);
        } else {
            FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json::object());
        }
        EXPECT_EQ(RunPass().back(), c.Said);
        EXPECT_EQ(FClosingColour, kColourRed);
        EXPECT_FALSE(FBarsFilled);
        EXPECT_EQ(FJobs, 0u);
        EXPECT_EQ(ReadFile(FClient / "mod_brisk_version.txt"), R"({"version":"1.1"})");
    }
}

// Each cause the player can act on is named: a full disk, a folder they may not write to.
TEST(UnfinishedJobTextTest, NamesWhatStoppedTheJob) {
    const TDownEnvironment environment;
    TDownLoadFile job(environment, "mod_brisk.zip", "/c/mod_brisk.zip", "http://h/", "/c/");
    const struct {
        TJobFailure Failure;
        int WriteError;
        const char* Said;
    } cases[] = {
        {TJobFailure::jfTransfer, 0, "更新未完成，请检查网络后重新打开登陆器"},
        {TJobFailure::jfDamaged, 0, "更新未完成：更新包 mod_brisk.zip 已损坏"},
        {TJobFailure::jfWrite, ENOSPC, "更新未完成：磁盘空间不足，请清理磁盘后重新打开登陆器"},
        {TJobFailure::jfWrite, EACCES, "更新未完成：没有权限写入客户端文件夹"},
        {TJobFailure::jfWrite, EROFS, "更新未完成：没有权限写入客户端文件夹"},
        {TJobFailure::jfWrite, EIO, "更新未完成：无法写入客户端文件夹"},
    };
    for (const auto& c : cases) {
        job.FFailure = c.Failure;
        job.FWriteError = c.WriteError;
        EXPECT_EQ(UnfinishedJobText(job), c.Said) << c.WriteError;
    }
}

// A resumed transfer starts with most of the file on disk: the speed and the time left count
// only what this transfer brings.
TEST(DownMirrorTest, AResumedTransferCountsOnlyItsOwnBytes) {
    constexpr int64_t kMiB = 1048576;
    const TDownEnvironment environment;
    TDownLoadFile job(environment, "a.zip", "/c/a.zip", "http://h/a.zip", "/c/");
    TDownShared shared;
    shared.DownState = kDownJobs;
    shared.CurrentJob = &job;
    shared.JobCount = 1;
    TDownMirror mirror;
    mirror.Tick(shared, 0); // before the answer: nothing on the counters yet
    job.FWork.Position = 14 * kMiB;
    job.FWork.Total = 25 * kMiB;
    job.FWork.Received = 0;
    mirror.Tick(shared, 30);
    job.FWork.Position = 15 * kMiB;
    job.FWork.Received = kMiB;
    EXPECT_EQ(mirror.Tick(shared, 1000).Text,
              "正在下载 a.zip (15.00 MB/25.00 MB) 1.00 MB/s 剩余 0:10");
}

TEST(DownMirrorTest, DownloadLineCarriesSpeedAndTimeLeft) {
    EXPECT_EQ(DownloadLine("a.zip", 1048576, 3145728, 0, true), "正在下载 a.zip (1.00 MB/3.00 MB)");
    EXPECT_EQ(DownloadLine("a.zip", 1048576, 3145728, 1048576, true),
              "正在下载 a.zip (1.00 MB/3.00 MB) 1.00 MB/s 剩余 0:02");
    EXPECT_EQ(DownloadLine("a.zip", 0, 3600.0 * 2 * 1048576, 1048576, true),
              "正在下载 a.zip (0.00 MB/7200.00 MB) 1.00 MB/s 剩余 2:00:00");
}

} // namespace
} // namespace tarn
