#include "update/SelfUpdate.h"

#include "ArchiveMaker.h"
#include "opsim/OpsimProcess.h"
#include "support/RarMaker.h"
#include "support/TestProcess.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"

#include <filesystem>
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
    plan.Sources = {plan.ExtractPath + "a.exe", plan.ExtractPath + "data\\b.dat"};
    plan.Destinations = {"C:\\g\\a.exe", "C:\\g\\data\\b.dat"};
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

// A running copy of a program stands for the launcher; tarn-opsim serves its new version.
class SelfUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::ShellScriptsRun())
            GTEST_SKIP() << "the stand-ins for the launcher are a POSIX program and a shell script";
        FHomePath = FHome.Path().string() + "/";
        fs::copy_file("/bin/sleep", FHomePath + "tarnwick");
        // The new launcher leaves a mark when it starts.
        FNewLauncher = "#!/bin/sh\necho started > \"" + FHomePath + "marker\"\n";
        WriteFile(FSite / "tarnwick", FNewLauncher);
        FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{
            {"downloads", {{"/launcher/tarnwick", {{"file", FSite / "tarnwick"}}}}}});
        FInfo.FLoginVerURL =
            "http://127.0.0.1:" + std::to_string(FOpsim->HttpPort()) + "/launcher/tarnwick";
        FInfo.FLoginVerFile = "tarnwick";
        FInfo.FLoginVerMD5 = FileMd5Hex(FSite / "tarnwick");
        for (char& c : FInfo.FLoginVerMD5)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        FEnvironment.ExePath = FHomePath + "tarnwick";
        FEnvironment.HomePath = FHomePath;
        FEnvironment.PrintNormal = [this](const std::string& text) { FPrinted.push_back(text); };
    }

    test::TTempFolder FSite;
    test::TTempFolder FHome;
    std::string FHomePath;
    std::string FNewLauncher;
    // Serves archives at /launcher/<name> in place of the plain launcher.
    void ServeArchives(const std::vector<std::string>& names) {
        nlohmann::json downloads = nlohmann::json::object();
        for (const std::string& name : names)
            downloads["/launcher/" + name] = {{"file", FSite / name}};
        FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{{"downloads", downloads}});
        FInfo.FLoginVerZip = true;
    }

    std::unique_ptr<test::TOpsimProcess> FOpsim;
    TServerInfo FInfo;
    TSelfUpdateEnvironment FEnvironment;
    std::vector<std::string> FPrinted;
};

TEST_F(SelfUpdateTest, ANewLauncherReplacesTheRunningCopyAndStarts) {
    const std::string running = FHomePath + "tarnwick";
    test::TChildProcess runningCopy(running, {"30"});

    std::string why;
    const std::optional<TReplacePlan> plan = UpdateMySelf(FInfo, FEnvironment);
    ASSERT_TRUE(plan);
    EXPECT_EQ(FPrinted, (std::vector<std::string>{"检查登陆器版本...", "开始下载登陆器...",
                                                  "登陆器更新完成，请重新打开登陆器"}));
    EXPECT_TRUE(PerformReplacePlan(*plan, &why)) << why;
    for (int i = 0; i < 200 && !fs::exists(FHomePath + "marker"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(FHomePath + "marker"), "started\n");
    EXPECT_EQ(ReadFile(running), FNewLauncher);
    EXPECT_EQ(test::PermissionBits(running), 0755u);
    EXPECT_TRUE(runningCopy.Running()); // the old copy ran on undisturbed
    runningCopy.Kill();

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
    FInfo.FLoginVerFile = "tarnwick";
    FInfo.FLoginVerMD5 = "0123456789ABCDEF0123456789ABCDEF"; // differs from the served file
    EXPECT_TRUE(refused(FInfo));
    EXPECT_EQ(ReadFile(FHomePath + "tarnwick"), ReadFile("/bin/sleep"));
}

// Entry names become quoted paths of the replacement script, where a quote or a command
// separator would run something else.
TEST_F(SelfUpdateTest, AnArchiveWithAnEntryNameTheScriptCannotQuoteIsRefused) {
    test::WriteZip(FSite / "launcher.zip",
                   {{"tarnwick", FNewLauncher}, {"x\" & del tarnwick & \"", "payload"}});
    FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{
        {"downloads", {{"/launcher/launcher.zip", {{"file", FSite / "launcher.zip"}}}}}});
    FInfo.FLoginVerURL = FOpsim->Origin() + "/launcher/launcher.zip";
    FInfo.FLoginVerZip = true;
    EXPECT_FALSE(UpdateMySelf(FInfo, FEnvironment));
    std::vector<std::string> home;
    for (const auto& entry : fs::directory_iterator(FHomePath))
        home.push_back(Utf8Text(entry.path().filename()));
    EXPECT_EQ(home, std::vector<std::string>{"tarnwick"});
    EXPECT_EQ(ReadFile(FHomePath + "tarnwick"), ReadFile("/bin/sleep"));
}

// An archive's check code is the MD5 of the launcher it carries, the same code the running
// launcher is compared with: it updates once and is not fetched again.
TEST_F(SelfUpdateTest, AnArchiveUpdateIsCheckedByTheLauncherItCarries) {
    test::WriteRar(FSite / "launcher.rar",
                   {{"tarnwick", FNewLauncher}, {"data", {}, true}, {"data/b.dat", "level data"}});
    ServeArchives({"launcher.rar"});
    FInfo.FLoginVerURL = FOpsim->Origin() + "/launcher/launcher.rar";

    const std::optional<TReplacePlan> plan = UpdateMySelf(FInfo, FEnvironment);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Sources, (std::vector<std::string>{plan->ExtractPath + "tarnwick",
                                                       plan->ExtractPath + "data/b.dat"}));
    EXPECT_EQ(plan->Destinations,
              (std::vector<std::string>{FHomePath + "tarnwick", FHomePath + "data/b.dat"}));
    EXPECT_EQ(plan->NewLauncher, FHomePath + "tarnwick");
    EXPECT_EQ(plan->RunningExe, FHomePath + "tarnwick");
    EXPECT_NE(WithSlash(plan->ExtractPath), WithSlash(plan->TempFolder));

    std::string why;
    ASSERT_TRUE(PerformReplacePlan(*plan, &why)) << why;
    for (int i = 0; i < 200 && !fs::exists(FHomePath + "marker"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(FHomePath + "marker"), "started\n");
    EXPECT_EQ(ReadFile(FHomePath + "tarnwick"), FNewLauncher);
    EXPECT_EQ(ReadFile(FHomePath + "data/b.dat"), "level data");
    EXPECT_FALSE(fs::exists(plan->ExtractPath));

    FPrinted.clear();
    EXPECT_FALSE(UpdateMySelf(FInfo, FEnvironment));
    EXPECT_EQ(FPrinted, std::vector<std::string>{"检查登陆器版本..."}); // nothing fetched
}

TEST_F(SelfUpdateTest, AnArchiveWithoutTheMatchingLauncherIsRefusedAndLeavesNothing) {
    const std::string launcherCode = FInfo.FLoginVerMD5;
    test::WriteRar(FSite / "good.rar", {{"tarnwick", FNewLauncher}, {"b.dat", "b"}});
    test::WriteRar(FSite / "other.rar", {{"launcher", FNewLauncher}, {"b.dat", "b"}});
    test::WriteRar(FSite / "changed.rar", {{"tarnwick", FNewLauncher + "#"}, {"b.dat", "b"}});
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
        EXPECT_TRUE(fs::is_empty(temp.Path()));
        std::vector<std::string> home;
        for (const auto& entry : fs::directory_iterator(FHomePath))
            home.push_back(Utf8Text(entry.path().filename()));
        EXPECT_EQ(home, std::vector<std::string>{"tarnwick"});
        EXPECT_EQ(ReadFile(FHomePath + "tarnwick"), ReadFile("/bin/sleep"));
    }
}

} // namespace
} // namespace tarn
