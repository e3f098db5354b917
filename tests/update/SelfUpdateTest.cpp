#include "update/SelfUpdate.h"

#include "ArchiveMaker.h"
#include "opsim/OpsimProcess.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    SelfUpdateTest() {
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
    std::unique_ptr<test::TOpsimProcess> FOpsim;
    TServerInfo FInfo;
    TSelfUpdateEnvironment FEnvironment;
    std::vector<std::string> FPrinted;
};

TEST_F(SelfUpdateTest, ANewLauncherReplacesTheRunningCopyAndStarts) {
    const std::string running = FHomePath + "tarnwick";
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(running.c_str()), const_cast<char*>("30"), nullptr};
    ASSERT_EQ(posix_spawn(&pid, running.c_str(), nullptr, nullptr, argv, environ), 0);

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
    struct stat info {};
    ASSERT_EQ(stat(running.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(kill(pid, 0), 0); // the old copy ran on undisturbed
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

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
    FInfo.FLoginVerMD5 = FileMd5Hex(FSite / "launcher.zip");
    EXPECT_FALSE(UpdateMySelf(FInfo, FEnvironment));
    std::vector<std::string> home;
    for (const auto& entry : fs::directory_iterator(FHomePath))
        home.push_back(entry.path().filename());
    EXPECT_EQ(home, std::vector<std::string>{"tarnwick"});
    EXPECT_EQ(ReadFile(FHomePath + "tarnwick"), ReadFile("/bin/sleep"));
}

} // namespace
} // namespace tarn
