// Client packages and update archives fetched through the update flow and the real main window
// while the download host misbehaves or the archives are hostile. What must hold in every
// scenario: nothing is written outside the client (or launcher) folder, a truncated or broken
// package is never unpacked and reported as installed, the status line says how the pass ended,
// and a later pass against a healthy host installs the served bytes.

#include "app/ClientApp.h"
#include "app/LauncherState.h"
#include "app/UpdateFlow.h"
#include "opsim/OpsimProcess.h"
#include "ui/MainForm.h"
#include "ui/SkinTestSupport.h"
#include "ui/controls/Labels.h"
#include "update/ArchiveMaker.h"
#include "update/DownloadSink.h"
#include "update/Rar4Names.h"

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadFile;
using test::TZipEntry;
using test::WriteFile;

constexpr char kPackageRoute[] = "/client/mod_brisk.zip";
constexpr int64_t kDropAfter = 100000;

// Bytes that do not compress, so that a package is as large on the wire as on disk.
std::string Noise(size_t size, uint32_t seed) {
    std::string bytes;
    for (uint32_t x = seed; bytes.size() < size;) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes += static_cast<char>(x);
    }
    return bytes;
}

class DownloadFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(FClient);
        WriteFile(FSentinel, "original");
    }
    void TearDown() override {
        Close();
        FOpsim.reset();
    }

    // Starts the download host on a scenario and the launcher beside it. The host always
    // publishes a version file and its patch, which a pass needs to end as done.
    void Serve(json scenario) {
        Close();
        WriteFile(FSite + "/version.txt", R"({"version":"1.0"})");
        test::WriteZip(FSite + "/patch.zip", {{"patch.txt", "patched"}});
        scenario["files"]["/client/mod_brisk_version.txt"] = {{"file", FSite + "/version.txt"}};
        scenario["downloads"]["/client/mod_brisk_patch.zip"] = {{"file", FSite + "/patch.zip"}};
        FOpsim = std::make_unique<test::TOpsimProcess>(scenario);
        FApp = std::make_unique<TuClientApp>("/nonexistent/launcher");
        FApp->State().ClientFolder = FClient + "/";
        FApp->ServerInfo().Modinfo().ModeItemAray.winURL = FOpsim->Origin() + "/client/";
        FForm = std::make_unique<TMainForm>(*FApp, nullptr);
        FForm->LoadFromComponentStream(test::ProgressWindowStream());
        FApp->SetMainForm(FForm.get());
    }
    void ServePackage(json route) {
        route["file"] = FPackage;
        Serve({{"downloads", {{kPackageRoute, route}}}});
    }
    void Close() {
        FForm.reset();
        FApp.reset();
    }

    // One client-package pass, as the repair button starts it, to its end; the status line it
    // ended on.
    QString RunPass() {
        FApp->StartRepair();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !FApp->UpdateFlow().Downloading(); }, 20000));
        return FForm->findChild<TuInfLable*>("info")->text();
    }

    void PublishPackage(const std::string& client, const std::string& data) {
        test::WriteZip(FPackage, {{"Game.exe", client}, {"data.pak", data}});
    }
    bool Installed(const std::string& client, const std::string& data) {
        return fs::exists(FClient + "/Game.exe") && ReadFile(FClient + "/Game.exe") == client &&
               fs::exists(FClient + "/data.pak") && ReadFile(FClient + "/data.pak") == data;
    }
    // The status of the last request for the package, as the host logged it.
    std::string LastPackageAnswer() {
        const std::string line = FOpsim->LineWith(std::string("GET ") + kPackageRoute + " ");
        return line.substr(line.rfind(' ') + 1);
    }
    // Beside the client folder there is only the sentinel, as it was.
    void ExpectNothingOutsideTheClient() {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(FRoot.Path()))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"client", "sentinel.txt", "site"}));
        EXPECT_EQ(ReadFile(FSentinel), "original");
    }

    test::TTempFolder FRoot;
    const std::string FClient = FRoot / "client";
    const std::string FSentinel = FRoot / "sentinel.txt";
    const std::string FSite = [this] {
        fs::create_directories(FRoot / "site");
        return FRoot / "site";
    }();
    const std::string FPackage = FSite + "/full.zip";
    std::unique_ptr<test::TOpsimProcess> FOpsim;
    std::unique_ptr<TuClientApp> FApp;
    std::unique_ptr<TMainForm> FForm;
};

// A transfer cut short twice ends the pass with a failure and leaves only the partial package;
// whatever the host does on the next pass, the client ends up as the bytes it serves then.
TEST_F(DownloadFaultTest, InterruptedTransfersResumeToTheServedBytes) {
    enum TBetween { bNothing, bCompleteThePartial, bPublishAnotherPackage };
    struct TCase {
        const char* Name;
        json Faults; // of the package's route; each cuts the first answers after kDropAfter bytes
        TBetween Between;
        const char* LastAnswer;
    };
    const std::vector<TCase> cases = {
        {"dropped three times, then resumed", {{"dropTimes", 3}}, bNothing, "206"},
        {"ranges ignored after the drops",
         {{"dropTimes", 2}, {"ignoreRanges", true}},
         bNothing,
         "200"},
        // Every byte arrived, but the pass never learnt that the file was whole.
        {"416 at the end", {{"dropTimes", 2}}, bCompleteThePartial, "416"},
        {"package replaced between attempts", {{"dropTimes", 2}}, bPublishAnotherPackage, "200"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(FClient);
        fs::create_directories(FClient);
        const std::string data = Noise(300000, 2463534242u);
        PublishPackage("client 1", data);
        json route = c.Faults;
        route["dropAfter"] = kDropAfter;
        ServePackage(route);

        EXPECT_EQ(RunPass(), "更新未完成，请检查网络后重新打开登陆器");
        // Without a client there is nothing to play: the status line keeps the failure alone.
        EXPECT_FALSE(FApp->ServerSelection().AutoConnectPending);
        const std::string partialFile = TDownloadSink::PartialPath(FClient + "/mod_brisk.zip");
        EXPECT_FALSE(fs::exists(FClient + "/mod_brisk.zip"));
        const uintmax_t partial = fs::file_size(partialFile);
        EXPECT_GT(partial, 0u);
        EXPECT_LT(partial, fs::file_size(FPackage));
        EXPECT_FALSE(fs::exists(FClient + "/Game.exe"));
        EXPECT_FALSE(fs::exists(FClient + "/data.pak"));

        std::string expected = data;
        if (c.Between == bCompleteThePartial) {
            const std::string whole = ReadFile(FPackage);
            std::string bytes = ReadFile(partialFile);
            bytes += whole.substr(bytes.size());
            WriteFile(partialFile, bytes);
        } else if (c.Between == bPublishAnotherPackage) {
            expected = Noise(310000, 88172645u);
            PublishPackage("client 2", expected);
        }
        EXPECT_EQ(RunPass(), "更新完成...");
        // The host may log the last answer a moment after the launcher has read it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return LastPackageAnswer() == c.LastAnswer; }, 5000))
            << LastPackageAnswer();
        EXPECT_TRUE(
            Installed(c.Between == bPublishAnotherPackage ? "client 2" : "client 1", expected));
        ExpectNothingOutsideTheClient();
    }
}

// A damaged package is reported as a failed update, never as done, and the next pass installs
// the good package the host serves by then, even though the damaged one left files behind.
TEST_F(DownloadFaultTest, ACorruptPackageFailsAndTheNextGoodOneInstalls) {
    const std::string data = Noise(200000, 123456789u);
    PublishPackage("client 1", data);
    std::string damaged = ReadFile(FPackage);
    // Inside data.pak's compressed bytes, which follow the small Game.exe entry.
    for (size_t at = damaged.size() / 2; at < damaged.size() / 2 + 64; ++at)
        damaged[at] = static_cast<char>(~damaged[at]);
    WriteFile(FPackage, damaged);
    ServePackage(json::object());

    const QString damagedText = "更新未完成：更新包 mod_brisk.zip 已损坏";
    EXPECT_EQ(RunPass(), damagedText);
    // The entry before the damage arrived; the damaged one is not there to be taken as whole.
    EXPECT_EQ(ReadFile(FClient + "/Game.exe"), "client 1");
    EXPECT_FALSE(fs::exists(FClient + "/data.pak"));
    // A client is there to be played, so the server is probed; the reason stays as the status
    // label's hint, since this skin has no second label.
    EXPECT_TRUE(FApp->ServerSelection().AutoConnectPending);
    auto* label = FForm->findChild<TuInfLable*>("info");
    EXPECT_EQ(label->toolTip(), damagedText);

    const std::string good = Noise(210000, 987654321u);
    PublishPackage("client 2", good);
    FApp->ServerSelection().AutoConnectPending = false;
    EXPECT_EQ(RunPass(), "更新完成...");
    EXPECT_TRUE(FApp->ServerSelection().AutoConnectPending);
    EXPECT_EQ(label->toolTip(), "");
    EXPECT_TRUE(Installed("client 2", good));
    ExpectNothingOutsideTheClient();
}

// A client package whose entries point outside the client folder writes nothing there: the
// pass fails, and the sentinel beside the client folder keeps its bytes.
TEST_F(DownloadFaultTest, AnEscapingZipPackageLeavesTheSentinelAlone) {
    test::WriteZip(FPackage, {{"Game.exe", "client"},
                              {"../sentinel.txt", "pwned"},
                              {FSentinel, "pwned"},
                              {"link", "", TZipEntry::Symlink, 0777, ".."},
                              {"link/sentinel.txt", "pwned"}});
    ServePackage(json::object());
    EXPECT_EQ(RunPass(), "更新未完成：更新包 mod_brisk.zip 已损坏");
    ExpectNothingOutsideTheClient();
    EXPECT_FALSE(fs::is_symlink(FClient + "/link"));
}

// RAR archives arrive as update items of the system pass: unpacked in the system temporary
// folder, then copied below the launcher's folder. Entries that climb out of either, an
// absolute one and a link are refused; the item is reported as failed and installs nothing.
TEST_F(DownloadFaultTest, AnEscapingRarUpdateLeavesTheSentinelAlone) {
    const std::string temp = FSite + "/tmp/";
    const std::string launcher = FSite + "/launcher/";
    fs::create_directories(temp);
    fs::create_directories(launcher);
    // From the temporary folder's GUID folder and from the item's target folder alike, three
    // levels up is the root that holds the sentinel.
    const std::string rar = test::RenameRar4Entries(
        ReadFile(test::FixturePath("rar/rar4_basic.rar")),
        {{"test.txt", "../../../sentinel.txt"}, {"testdir\\test.txt", FSentinel}});
    WriteFile(FSite + "/evil.rar", rar);
    Serve({{"files", {{"/updates/evil.rar", {{"file", FSite + "/evil.rar"}}}}}});

    const char* savedTemp = std::getenv("TMPDIR");
    FApp->State().HomePath = launcher;
    setenv("TMPDIR", temp.c_str(), 1);
    TUpdateItem& item = FApp->ServerInfo().FUpdateItems.Add();
    item.FUrl = FOpsim->Origin() + "/updates/evil.rar";
    item.FFileName = "evil.rar";
    item.FPath = "data";
    item.FZip = true;
    QStringList shown;
    QObject::connect(FApp.get(), &TuClientApp::StatusShown,
                     [&] { shown << FForm->findChild<TuInfLable*>("info")->text(); });
    FApp->UpdateFlow().UpdateSysFiles();
    const bool ended =
        QTest::qWaitFor([&] { return shown.contains("关键更新已完成,可以进入游戏了"); }, 10000);
    savedTemp ? setenv("TMPDIR", savedTemp, 1) : unsetenv("TMPDIR");

    ASSERT_TRUE(ended) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.contains("更新失败：evil.rar")) << shown.join("\n").toStdString();
    EXPECT_FALSE(fs::exists(launcher + "data/test.txt"));
    EXPECT_TRUE(fs::is_empty(temp)); // the GUID folder went with the item
    EXPECT_EQ(ReadFile(FSentinel), "original");
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(FRoot.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"client", "sentinel.txt", "site"}));
}

} // namespace
} // namespace tarn
