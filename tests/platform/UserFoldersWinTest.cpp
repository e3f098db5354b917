// The user's temporary folder and the files the launcher writes there, on Windows.

#include "platform/UserFolders.h"

#include "platform/Executable.h"
#include "platform/Files.h"
#include "platform/HiddenScript.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"
#include "support/TestSupport.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace tarn {
namespace {

namespace fs = std::filesystem;

// TMP and TEMP name a folder with blanks and Chinese in its name for the test's duration.
class UserFoldersWin : public ::testing::Test {
protected:
    // Both TMP and TEMP are redirected so the result cannot come from whichever one was left
    // alone; the old values go into FSaved first.
    void SetUp() override {
        FTemp = FHome.Path() / L"临时 文件";
        fs::create_directories(FTemp);
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            // 32768 wide characters is the most an environment variable can hold, so nothing is
            // cut short; a length of 0 means unset or empty, saved as an empty string.
            wchar_t saved[32768] = {};
            const DWORD length = GetEnvironmentVariableW(name, saved, 32768);
            FSaved.emplace_back(name, length ? std::wstring(saved, length) : std::wstring());
            SetEnvironmentVariableW(name, FTemp.c_str());
        }
    }
    void TearDown() override {
        // An empty saved value removes the variable by passing nullptr instead of setting it to an
        // empty string.
        for (const auto& [name, value] : FSaved)
            SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
    std::string Temp() const { return Utf8FromWide(FTemp.wstring()); }

    test::TTempFolder FHome;
    fs::path FTemp;
    std::vector<std::pair<std::wstring, std::wstring>> FSaved;
};

TEST_F(UserFoldersWin, TheTemporaryFolderIsTheUsersInItsLongForm) {
    EXPECT_EQ(UserPrivateFolder(), Temp() + "\\");
    EXPECT_EQ(SystemTempFolder(), Temp() + "\\");
    // A short 8.3 name in TEMP still gives the long form.
    wchar_t shortForm[MAX_PATH] = {};
    // The step runs only when the volume gives a distinct 8.3 name; with short names turned off
    // the two forms are equal and it is skipped.
    if (GetShortPathNameW(FTemp.c_str(), shortForm, MAX_PATH) > 0 && FTemp.wstring() != shortForm) {
        SetEnvironmentVariableW(L"TMP", shortForm);
        EXPECT_EQ(UserPrivateFolder(), Temp() + "\\");
    }
    EXPECT_EQ(UserPrivateFile("a/b\\c:d*e?\"<>|", ".ini"), Temp() + "\\a_b_c_d_e_____.ini");
    EXPECT_EQ(UserPrivateFile("演示", ".txt"), Temp() + "\\演示.txt");
}

// TMP naming a file leaves the launcher without the folder instead of writing beside it.
TEST_F(UserFoldersWin, ATemporaryFolderThatIsAFileIsNoFolder) {
    const std::string file = FHome / "不是 目录";
    test::WriteFile(file, "");
    SetEnvironmentVariableW(L"TMP", WideFromUtf8(file).c_str());
    EXPECT_EQ(UserPrivateFolder(), "");
    EXPECT_EQ(UserPrivateFile("Quillon", ".ini"), "");
    EXPECT_EQ(MakeTempFile("tarn-"), std::nullopt);
    EXPECT_EQ(MakeTempFolder("tarn-"), std::nullopt);
}

TEST_F(UserFoldersWin, TemporaryFilesAndFoldersAreNewEachTime) {
    const auto file = MakeTempFile("tarn-");
    const auto folder = MakeTempFolder("tarn-");
    ASSERT_TRUE(file && folder);
    // rfind at position 0 matches only at the start, so this is a prefix test: the file sits
    // directly in the redirected folder under the given prefix.
    EXPECT_EQ(file->rfind(Temp() + "\\tarn-", 0), 0u);
    EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(*file)));
    EXPECT_TRUE(fs::is_directory(PathFromUtf8(*folder)));
    EXPECT_EQ(folder->back(), '\\');
    EXPECT_NE(MakeTempFile("tarn-"), file);
    EXPECT_NE(MakeTempFolder("tarn-"), folder);
}

TEST_F(UserFoldersWin, FilesWithChineseNamesAreWrittenWholeAndReadBack) {
    const std::string path = Temp() + "\\设置.ini";
    ASSERT_TRUE(WriteFileAtomically(path, "first", 0600));
    ASSERT_TRUE(WriteFileAtomically(path, "second", 0600));
    EXPECT_EQ(ReadWholeFile(path), "second");
    std::string content;
    // The content is six bytes: a limit of 3 is too small, and a limit of 6 is inclusive, so
    // exactly six bytes are read.
    EXPECT_EQ(ReadFileWithin(path, 3, content), TBoundedRead::brTooLarge);
    EXPECT_EQ(ReadFileWithin(path, 6, content), TBoundedRead::brRead);
    EXPECT_EQ(content, "second");
    // The file is moved aside under a .too-large suffix, which is why the original path can no
    // longer be read.
    EXPECT_EQ(SetFileAside(path), path + ".too-large");
    EXPECT_FALSE(ReadWholeFile(path));
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(Temp() + "\\no\\such\\folder\\x", "x", 0600, &why));
    EXPECT_FALSE(why.empty());
    // The folder must hold entries, so the scan below cannot pass vacuously; a name containing
    // .tmp- would be a leftover of an atomic write.
    EXPECT_EQ(fs::directory_iterator(FTemp) == fs::directory_iterator(), false);
    for (const auto& entry : fs::directory_iterator(FTemp))
        EXPECT_EQ(entry.path().wstring().find(L".tmp-"), std::wstring::npos) << "left behind";
    // Free space is asked of a path whose folders do not exist yet, below the temporary folder.
    const auto free = FreeDiskBytes(Temp() + "\\not\\made\\yet.zip");
    ASSERT_TRUE(free);
    EXPECT_GT(*free, 0);
}

// The replacement and relocation scripts: written into the temporary folder, started hidden in
// the folder given, and gone once they have run.
TEST_F(UserFoldersWin, AHiddenScriptRunsInItsFolderAndDeletesItself) {
    const fs::path folder = FHome.Path() / L"工作 目录";
    fs::create_directories(folder);
    // The script writes done.txt in its working folder, then %0, its own path, lets it delete
    // itself.
    ASSERT_TRUE(
        StartHiddenScript("echo started>done.txt\r\ndel %0\r\n", Utf8FromWide(folder.wstring())));
    const auto scripts = [this] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(FTemp))
            count += entry.path().extension() == L".bat";
        return count;
    };
    // Polls at most 600 times at 50 ms, about 30 seconds, until done.txt exists and no .bat file
    // is left in the temporary folder.
    for (int i = 0; i < 600 && (!fs::exists(folder / L"done.txt") || scripts() > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(folder / L"done.txt"));
    EXPECT_EQ(scripts(), 0);
}

TEST(ExecutableWin, PathAndFolder) {
    const std::string self = RunningExecutablePath();
    EXPECT_NE(self.find("tarn_platform_tests.exe"), std::string::npos);
    // FolderOf keeps the last separator of either kind, and a bare name gives an empty folder.
    EXPECT_EQ(FolderOf("C:\\Games\\launcher.exe"), "C:\\Games\\");
    EXPECT_EQ(FolderOf("C:/Games/launcher.exe"), "C:/Games/");
    EXPECT_EQ(FolderOf("launcher.exe"), "");
    // The two reads happen in order, so this holds only if the count never goes backwards.
    EXPECT_LE(TickCountMs(), TickCountMs());
}

} // namespace
} // namespace tarn
