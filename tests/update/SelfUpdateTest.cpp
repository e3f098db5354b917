#include "update/SelfUpdate.h"

#include "ArchiveMaker.h"
#include "SelfUpdateStandIns.h"
#include "config/Utf8Path.h"
#include "opsim/OpsimProcess.h"
#include "platform/Executable.h"
#include "support/RarMaker.h"
#include "support/TestProcess.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

TEST(ReplaceScriptTest, ASingleFileUpdate) {
    TReplacePlan plan;
    plan.RunningExe = "C:\\g\\login.exe";
    plan.OldExe = "C:\\g\\login.exe";
    plan.NewLauncher = "C:\\g\\new.exe";
    plan.Sources = {"C:\\Temp\\tmp1.tmp"};
    plan.Destinations = {"C:\\g\\new.exe"};
    plan.ExtractPath = "C:\\Temp\\";
    plan.TempFolder = "C:\\Temp";
    EXPECT_EQ(
        ReplaceScriptLines(plan),
        (std::vector<std::string>{
            ":DelMySelf", R"(del "C:\g\login.exe")", R"(if exist "C:\g\login.exe" goto DelMySelf)",
            ":DelMyOldExe", R"(del "C:\g\login.exe")",
            R"(if exist "C:\g\login.exe" goto DelMyOldExe)", ":DeleteDest0",
            R"(del "C:\g\new.exe")", R"(if exist "C:\g\new.exe" goto DeleteDest0)", ":moveFile0",
            R"(move "C:\Temp\tmp1.tmp" "C:\g\new.exe")",
            R"(if exist "C:\Temp\tmp1.tmp" goto moveFile0)", R"("C:\g\new.exe")", "del %0"}));
    EXPECT_TRUE(
        ReplaceScriptText(plan).ends_with("goto moveFile0\r\n\"C:\\g\\new.exe\"\r\ndel %0\r\n"));
}

TEST(ReplaceScriptTest, AnArchiveUpdateMovesEachEntryAndRemovesItsFolder) {
    TReplacePlan plan;
    plan.OldExe = "C:\\g\\login.exe";
    plan.NewLauncher = "C:\\g\\a.exe";
    plan.ExtractPath = "C:\\Temp\\0123456789ABCDEF0123456789ABCDEF\\";
    plan.TempFolder = "C:\\Temp\\";
    // Unpacked entries and their destinations name folders with '/'; cmd gets backslashes.
    plan.Sources = {plan.ExtractPath + "a.exe", plan.ExtractPath + "data/b.dat"};
    plan.Destinations = {"C:\\g\\a.exe", "C:/g/data/b.dat"};
    const std::vector<std::string> lines = ReplaceScriptLines(plan);
    ASSERT_EQ(lines.size(), 3u + 6u + 6u + 3u);
    EXPECT_EQ(lines[0], ":DelMyOldExe"); // no running path: its three lines are left out
    EXPECT_EQ(lines[3], ":DeleteDest0");
    EXPECT_EQ(lines[7], R"(del "C:\g\data\b.dat")");
    EXPECT_EQ(lines[8], R"(if exist "C:\g\data\b.dat" goto DeleteDest1)");
    EXPECT_EQ(lines[13],
              R"(move "C:\Temp\0123456789ABCDEF0123456789ABCDEF\data\b.dat" "C:\g\data\b.dat")");
    EXPECT_EQ(lines[15], R"(rd/s/q "C:\Temp\0123456789ABCDEF0123456789ABCDEF\")");
    EXPECT_EQ(lines[16], R"("C:\g\a.exe")");
    EXPECT_EQ(lines[17], "del %0");
}

// Polls a condition of work going on beside the test until it holds or a generous limit passes:
// the replacement may run in a script at idle priority under an emulator.
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A file's text; empty when it cannot be read (yet).
std::string TextIfAny(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted; none for a folder that does not exist.
std::vector<std::string> FileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(Utf8Path(folder), error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(Utf8Text(entry->path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// What an update left in a temporary or private folder. The process's log, which lives in the
// private folder (on Windows the temporary folder), is no leftover.
std::vector<std::string> LeftIn(const std::string& folder) {
    std::vector<std::string> names = FileNamesIn(folder);
    std::erase(names, "tarnwick.log");
    return names;
}

// A running copy of a program stands for the launcher; tarn-opsim serves its new version.
class SelfUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        FLauncher = FHome / FStandIns.FileName;
        FHomePath = FolderOf(FLauncher);
        fs::copy_file(Utf8Path(FStandIns.RunningProgram), Utf8Path(FLauncher));
        WriteFile(FSite / FStandIns.FileName, FStandIns.New);
        FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{
            {"downloads",
             {{"/launcher/" + FStandIns.FileName, {{"file", FSite / FStandIns.FileName}}}}}});
        FInfo.FLoginVerURL = FOpsim->Origin() + "/launcher/" + FStandIns.FileName;
        FInfo.FLoginVerFile = FStandIns.FileName;
        FInfo.FLoginVerMD5 = FileMd5Hex(FSite / FStandIns.FileName);
        for (char& c : FInfo.FLoginVerMD5)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        FEnvironment.ExePath = FLauncher;
        FEnvironment.HomePath = FHomePath;
        FEnvironment.PrintNormal = [this](const std::string& text) { FPrinted.push_back(text); };
    }

    // Serves archives at /launcher/<name> in place of the plain launcher.
    void ServeArchives(const std::vector<std::string>& names) {
        nlohmann::json downloads = nlohmann::json::object();
        for (const std::string& name : names)
            downloads["/launcher/" + name] = {{"file", FSite / name}};
        FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{{"downloads", downloads}});
        FInfo.FLoginVerZip = true;
    }

    // Performs the plan while a copy of the old launcher runs, and ends that copy as the
    // launcher ends after starting the replacement. Where a running launcher cannot be
    // replaced, that is what lets the replacement go on.
    void ReplaceBesideTheRunningCopy(const TReplacePlan& plan) {
        // Where the replacement runs as a script, the script is written to the private folder,
        // kept apart here to see that it goes.
        const test::TTempFolder scripts;
        const test::TScopedEnvironment scriptFolder(test::PrivateFolderVariable(),
                                                    Utf8Text(scripts.Path()));
        const std::string privateFolder = test::PrivateFolderUnder(Utf8Text(scripts.Path()));
        test::TChildProcess runningCopy(FLauncher, {"300"});
        std::string why;
        ASSERT_TRUE(PerformReplacePlan(plan, &why)) << why;
        if (FStandIns.ReplacedOnceEnded) {
            // A pause, not a wait for a result: the script meets the launcher still running
            // and retries until it has ended, and meanwhile leaves it in place.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            EXPECT_EQ(ReadFile(FLauncher), FStandIns.Running);
            runningCopy.Kill();
        }
        // The marker may be seen before its text is written.
        const std::string marker = FHomePath + "marker";
        EXPECT_TRUE(WaitFor([&] { return TextIfAny(marker) == "started\n"; })) << TextIfAny(marker);
        EXPECT_EQ(ReadFile(FLauncher), FStandIns.New);
        if (!FStandIns.ReplacedOnceEnded) {
            EXPECT_TRUE(runningCopy.Running()); // the old copy ran on undisturbed
        }
        // The script removes itself once the new launcher has started.
        WaitFor([&] { return LeftIn(privateFolder).empty(); });
        EXPECT_EQ(LeftIn(privateFolder), std::vector<std::string>{});
    }

    const test::TLauncherStandIns FStandIns = test::LauncherStandIns();
    test::TTempFolder FSite;
    test::TTempFolder FHome;
    std::string FLauncher; // the running launcher
    std::string FHomePath;
    std::unique_ptr<test::TOpsimProcess> FOpsim;
    TServerInfo FInfo;
    TSelfUpdateEnvironment FEnvironment;
    std::vector<std::string> FPrinted;
};

TEST_F(SelfUpdateTest, ANewLauncherReplacesTheRunningCopyAndStarts) {
    const std::optional<TReplacePlan> plan = UpdateMySelf(FInfo, FEnvironment);
    ASSERT_TRUE(plan);
    EXPECT_EQ(FPrinted, (std::vector<std::string>{"检查登陆器版本...", "开始下载登陆器...",
                                                  "登陆器更新完成，请重新打开登陆器"}));
    ReplaceBesideTheRunningCopy(*plan);
    if (const std::optional<unsigned> bits = test::PermissionBits(FLauncher)) {
        EXPECT_EQ(*bits, 0755u);
    }
    // The fetched file was moved into place, nothing else stays beside the launcher.
    EXPECT_EQ(FileNamesIn(FHomePath), (std::vector<std::string>{"marker", FStandIns.FileName}));

    // Now the running file is the published one: nothing more to fetch.
    EXPECT_FALSE(UpdateMySelf(FInfo, FEnvironment));
}

TEST_F(SelfUpdateTest, UpdatesThatCannotBeVerifiedOrPlacedAreRefused) {
    const auto refused = [&](TServerInfo& info) { return !UpdateMySelf(info, FEnvironment); };
    TServerInfo noUrl;
    EXPECT_TRUE(refused(noUrl));
    EXPECT_TRUE(FPrinted.empty());

    std::string code = FInfo.FLoginVerMD5;
    FInfo.FLoginVerMD5.clear();
    EXPECT_TRUE(refused(FInfo));
    FInfo.FLoginVerMD5 = code;
    for (const char* name : {"../tarnwick", "sub/tarnwick", "", "a\" & rd /s /q C:\\ & \"",
                             "%COMSPEC%", "x\r\ndel *"}) {
        FInfo.FLoginVerFile = name;
        EXPECT_TRUE(refused(FInfo)) << name;
    }
    FInfo.FLoginVerFile = FStandIns.FileName;
    FInfo.FLoginVerMD5 = "0123456789ABCDEF0123456789ABCDEF"; // differs from the served file
    EXPECT_TRUE(refused(FInfo));
    EXPECT_EQ(ReadFile(FLauncher), FStandIns.Running);
}

// Entry names become quoted paths of the replacement script, where a quote or a command
// separator would run something else.
TEST_F(SelfUpdateTest, AnArchiveWithAnEntryNameTheScriptCannotQuoteIsRefused) {
    test::WriteZip(FSite / "launcher.zip",
                   {{FStandIns.FileName, FStandIns.New}, {"x\" & del tarnwick & \"", "payload"}});
    FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{
        {"downloads", {{"/launcher/launcher.zip", {{"file", FSite / "launcher.zip"}}}}}});
    FInfo.FLoginVerURL = FOpsim->Origin() + "/launcher/launcher.zip";
    FInfo.FLoginVerZip = true;
    EXPECT_FALSE(UpdateMySelf(FInfo, FEnvironment));
    EXPECT_EQ(FileNamesIn(FHomePath), std::vector<std::string>{FStandIns.FileName});
    EXPECT_EQ(ReadFile(FLauncher), FStandIns.Running);
}

// An archive's check code is the MD5 of the launcher it carries, the same code the running
// launcher is compared with: it updates once and is not fetched again.
TEST_F(SelfUpdateTest, AnArchiveUpdateIsCheckedByTheLauncherItCarries) {
    test::WriteRar(
        FSite / "launcher.rar",
        {{FStandIns.FileName, FStandIns.New}, {"data", {}, true}, {"data/b.dat", "level data"}});
    ServeArchives({"launcher.rar"});
    FInfo.FLoginVerURL = FOpsim->Origin() + "/launcher/launcher.rar";

    const std::optional<TReplacePlan> plan = UpdateMySelf(FInfo, FEnvironment);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Sources, (std::vector<std::string>{plan->ExtractPath + FStandIns.FileName,
                                                       plan->ExtractPath + "data/b.dat"}));
    EXPECT_EQ(plan->Destinations, (std::vector<std::string>{FLauncher, FHomePath + "data/b.dat"}));
    EXPECT_EQ(plan->NewLauncher, FLauncher);
    EXPECT_EQ(plan->RunningExe, FLauncher);
    EXPECT_NE(WithSlash(plan->ExtractPath), WithSlash(plan->TempFolder));

    ReplaceBesideTheRunningCopy(*plan);
    EXPECT_EQ(ReadFile(FHomePath + "data/b.dat"), "level data");
    EXPECT_FALSE(fs::exists(Utf8Path(plan->ExtractPath)));
    EXPECT_EQ(FileNamesIn(FHomePath),
              (std::vector<std::string>{"data", "marker", FStandIns.FileName}));

    FPrinted.clear();
    EXPECT_FALSE(UpdateMySelf(FInfo, FEnvironment));
    EXPECT_EQ(FPrinted, std::vector<std::string>{"检查登陆器版本..."}); // nothing fetched
}

TEST_F(SelfUpdateTest, AnArchiveWithoutTheMatchingLauncherIsRefusedAndLeavesNothing) {
    const std::string launcherCode = FInfo.FLoginVerMD5;
    test::WriteRar(FSite / "good.rar", {{FStandIns.FileName, FStandIns.New}, {"b.dat", "b"}});
    test::WriteRar(FSite / "other.rar", {{"launcher", FStandIns.New}, {"b.dat", "b"}});
    test::WriteRar(FSite / "changed.rar",
                   {{FStandIns.FileName, FStandIns.New + "#"}, {"b.dat", "b"}});
    ServeArchives({"good.rar", "other.rar", "changed.rar"});
    const struct {
        const char* Archive;
        std::string Code;
    } cases[] = {
        {"good.rar", FileMd5Hex(FSite / "good.rar")}, // the archive's own MD5
        {"other.rar", launcherCode},                  // no entry named FLoginVerFile
        {"changed.rar", launcherCode},                // an entry of other content
    };
    // The fetched archive and its unpacked files go to the temporary folder; none may stay.
    const test::TTempFolder temp;
    const test::TScopedEnvironment tempFolder(test::TempFolderVariable(), Utf8Text(temp.Path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Archive);
        FInfo.FLoginVerURL = FOpsim->Origin() + "/launcher/" + c.Archive;
        FInfo.FLoginVerMD5 = c.Code;
        FPrinted.clear();
        EXPECT_FALSE(UpdateMySelf(FInfo, FEnvironment));
        EXPECT_EQ(FPrinted, (std::vector<std::string>{"检查登陆器版本...", "开始下载登陆器..."}));
        EXPECT_EQ(LeftIn(Utf8Text(temp.Path())), std::vector<std::string>{});
        EXPECT_EQ(FileNamesIn(FHomePath), std::vector<std::string>{FStandIns.FileName});
        EXPECT_EQ(ReadFile(FLauncher), FStandIns.Running);
    }
}

} // namespace
} // namespace tarn
