/*
 * Exercises the per-title settings file. LoadLocalSettings fills a TDisplayState from an INI file
 * in the player's private folder, and SaveLocalSettings writes a [Client] section there.
 * LoadResolution, ResolutionComboboxChange and ParseResolution turn a stored index or a list text
 * into width and height. The fixture points the private-folder environment variable at a fresh
 * temporary home and creates the folder, so every file lands inside it. A file holding only the
 * older section is read until a save adds [Client] after it.
 */
#include "app/LocalSettings.h"

#include "config/Utf8Path.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace tarn {
namespace {

class LocalSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The optional lets a test point the variable elsewhere, as the no-folder test does;
        // TearDown ends the scoped variable.
        FPrivateFolder.emplace(test::PrivateFolderVariable(), FHome / "cache");
        std::filesystem::create_directories(Utf8Path(Folder()));
    }
    void TearDown() override { FPrivateFolder.reset(); }
    // Folder ends in a separator, since FileOf joins it straight to the title.
    std::string Folder() const { return test::PrivateFolderUnder(FHome / "cache"); }
    std::string FileOf(const std::string& title) const { return Folder() + title + ".ini"; }

    test::TTempFolder FHome;
    std::optional<test::TScopedEnvironment> FPrivateFolder;
};

TEST_F(LocalSettings, FirstStartKeepsTheInitialStateAndTheFirstSaveCreatesClient) {
    TDisplayState state;
    state.RememberedPassword = "secret-password";
    // With no file present, loading changes nothing, not even the password the caller set.
    LoadLocalSettings("Quillon", state);
    EXPECT_EQ(state.RememberedPassword, "secret-password");
    state.RememberedPassword.clear();
    EXPECT_EQ(state, TDisplayState{});
    // Loading alone never creates the file.
    EXPECT_FALSE(std::filesystem::exists(FileOf("Quillon")));

    state.RememberedPassword = "secret-password";
    ASSERT_TRUE(SaveLocalSettings("Quillon", state));
    // The file holds TDisplayState's defaults (server 0, index 8, windowed, vertical sync on) and
    // leaves the password out.
    EXPECT_EQ(test::ReadFile(FileOf("Quillon")), "[Client]\n"
                                                 "Account=\n"
                                                 "SID=0\n"
                                                 "Resolution=8\n"
                                                 "FullScreen=0\n"
                                                 "WaitVBlank=1\n");
    // Files carry no permission bits on Windows: the player's own folder keeps them private.
    if (const std::optional<unsigned> bits = test::PermissionBits(FileOf("Quillon"))) {
        // 0600 means read and write for the owner only.
        EXPECT_EQ(*bits, 0600u);
    }
}

TEST_F(LocalSettings, OlderSectionIsReadUntilASaveAddsClient) {
    const std::string older = "[客户端]\n"
                              "默认账号=老玩家\n"
                              "默认服务器=7\n"
                              "分辨率=3\n"
                              "窗口化=0\n"
                              "垂直同步=0\n";
    test::WriteFile(FileOf("Quillon"), older);
    TDisplayState state;
    // Only the older section exists, so its keys are the ones read.
    LoadLocalSettings("Quillon", state);
    EXPECT_EQ(state.RememberedAccount, "老玩家");
    EXPECT_EQ(state.SelectedServerId, 7);
    EXPECT_EQ(state.ResolutionIndex, 3);
    EXPECT_FALSE(state.FullScreen);
    EXPECT_FALSE(state.VerticalSync);

    state.RememberedAccount = "新玩家";
    state.SelectedServerId = 2;
    state.ResolutionIndex = 5;
    state.FullScreen = true;
    // The save adds [Client] after the older text rather than rewriting the file.
    ASSERT_TRUE(SaveLocalSettings("Quillon", state));
    const std::string saved = test::ReadFile(FileOf("Quillon"));
    EXPECT_EQ(saved.substr(0, older.size()), older) << "the older section is never touched";

    TDisplayState next;
    // The next load finds a Client resolution and reads that section. Vertical sync stays off
    // because the state carried the older value into the save.
    LoadLocalSettings("Quillon", next);
    EXPECT_EQ(next.RememberedAccount, "新玩家");
    EXPECT_EQ(next.SelectedServerId, 2);
    EXPECT_EQ(next.ResolutionIndex, 5);
    EXPECT_TRUE(next.FullScreen);
    EXPECT_FALSE(next.VerticalSync);
}

TEST_F(LocalSettings, ValuesAndDefaultsOfAnExistingFile) {
    // The second case falls back to the older section, whose missing server reads 0 and missing
    // resolution 8. In the fourth case, values that do not parse ("yes", an empty value, "abc")
    // leave each key at its default.
    const struct {
        const char* Content;
        const char* Account;
        int32_t ServerId;
        int32_t ResolutionIndex;
        bool FullScreen;
        bool VerticalSync;
    } cases[] = {
        // A resolution makes "Client" the only section read, even for the keys it lacks.
        {"[Client]\nResolution=5\n[客户端]\n默认账号=old\n默认服务器=4\n窗口化=0\n", "", 0, 5, true,
         true},
        // An empty resolution does not count.
        {"[Client]\nAccount=a\nResolution=\n[客户端]\n默认账号=old\n", "old", 0, 8, true, true},
        {"[Client]\nFullScreen=0\nWaitVBlank=0\nResolution=12\nSID=31\nAccount=玩家\n", "玩家", 31,
         12, false, false},
        {"[Client]\nFullScreen=yes\nWaitVBlank=\nResolution=1\nSID=abc\n", "", 0, 1, true, true},
        // An empty file reads every default of the older section.
        {"", "", 0, 8, true, true},
    };
    for (const auto& c : cases) {
        test::WriteFile(FileOf("Quillon"), c.Content);
        TDisplayState state;
        // Set beforehand to show that a load replaces them even when the file lacks those keys.
        state.RememberedAccount = "before";
        state.SelectedServerId = 99;
        LoadLocalSettings("Quillon", state);
        EXPECT_EQ(state.RememberedAccount, c.Account) << c.Content;
        EXPECT_EQ(state.SelectedServerId, c.ServerId) << c.Content;
        EXPECT_EQ(state.ResolutionIndex, c.ResolutionIndex) << c.Content;
        EXPECT_EQ(state.FullScreen, c.FullScreen) << c.Content;
        EXPECT_EQ(state.VerticalSync, c.VerticalSync) << c.Content;
    }
}

TEST_F(LocalSettings, StoredResolutionOutsideTheListSelects1024x768) {
    test::WriteFile(FileOf("Quillon"), "[Client]\nResolution=12\n");
    TDisplayState state;
    LoadLocalSettings("Quillon", state);
    // Index 12 passes the load unchecked; LoadResolution replaces it with 8 because the list ends
    // at index 9.
    LoadResolution(42, state);
    EXPECT_EQ(state.ResolutionIndex, 8);
    EXPECT_EQ(state.ResolutionText, "1024x768");
    EXPECT_EQ(state.ResolutionWidth, 1024);
    EXPECT_EQ(state.ResolutionHeight, 768);
}

TEST(Resolution, LoadResolutionTakesTheEntryAtTheIndex) {
    const struct {
        int32_t Stored;
        int32_t Index;
        const char* Text;
        int32_t Width;
        int32_t Height;
    } cases[] = {
        {0, 0, "1920x1080", 1920, 1080}, {4, 4, "1366x768", 1366, 768},
        {9, 9, "800x600", 800, 600},     {10, 8, "1024x768", 1024, 768},
        {-1, 8, "1024x768", 1024, 768},
    };
    // Indexes 0 to 9 are taken as stored; 10 and -1 both fall to 8, the 1024x768 entry.
    for (const auto& c : cases) {
        TDisplayState state;
        state.ResolutionIndex = c.Stored;
        LoadResolution(0, state);
        EXPECT_EQ(state.ResolutionIndex, c.Index) << c.Stored;
        EXPECT_EQ(state.ResolutionText, c.Text) << c.Stored;
        EXPECT_EQ(state.ResolutionWidth, c.Width) << c.Stored;
        EXPECT_EQ(state.ResolutionHeight, c.Height) << c.Stored;
    }
}

TEST(Resolution, ListChangeWithoutSelectionKeepsTheResolution) {
    TDisplayState state;
    ResolutionComboboxChange(6, "1280x720", state);
    EXPECT_EQ(state.ResolutionIndex, 6);
    EXPECT_EQ(state.ResolutionText, "1280x720");
    EXPECT_EQ(state.ResolutionWidth, 1280);
    EXPECT_EQ(state.ResolutionHeight, 720);
    const TDisplayState before = state;
    // Index -1 means no selection, so the previous index, text, width and height stay.
    ResolutionComboboxChange(-1, "", state);
    EXPECT_EQ(state, before);
}

TEST(Resolution, ParseResolution) {
    const struct {
        const char* Text;
        TResolution Expected;
    } cases[] = {
        {"1366x768", {1366, 768}}, {"1024x768", {1024, 768}},   {"", {1024, 768}},
        {"abc", {1024, 768}},      {"1280*720", {1280, 720}},   {"x600", {1024, 600}},
        {"800x", {800, 768}},      {"1600 x 900", {1600, 900}}, {"99999999999x768", {1024, 768}},
    };
    // Either 'x' or '*' separates the two numbers, and spaces around it are allowed. A missing or
    // overflowing part falls back on its own to 1024 wide or 768 high, so "x600" gives 1024x600.
    for (const auto& c : cases)
        EXPECT_EQ(ParseResolution(c.Text), c.Expected) << c.Text;
}

TEST_F(LocalSettings, EachTitleKeepsItsOwnFile) {
    TDisplayState first;
    first.RememberedAccount = "甲玩家";
    TDisplayState second;
    second.RememberedAccount = "乙玩家";
    // Two titles give two files, so the second save does not overwrite the first.
    ASSERT_TRUE(SaveLocalSettings("甲", first));
    ASSERT_TRUE(SaveLocalSettings("乙", second));

    TDisplayState loaded;
    LoadLocalSettings("甲", loaded);
    EXPECT_EQ(loaded.RememberedAccount, "甲玩家");
    LoadLocalSettings("乙", loaded);
    EXPECT_EQ(loaded.RememberedAccount, "乙玩家");
    EXPECT_EQ(GetConfigFileName("甲"), FileOf("甲"));
}

TEST_F(LocalSettings, NoTitleCanPlaceTheFileOutsideThePrivateFolder) {
    // The titles cover parent paths, an absolute path, a slash, a backslash and an embedded NUL.
    // The last string is built with its length of 14, so the NUL and the text after it are kept.
    const std::string titles[] = {"../escape",
                                  "../../etc/passwd",
                                  "a/b",
                                  "..",
                                  "/abs",
                                  "..\\x",
                                  std::string("tarnwick.log\0x", 14)};
    for (const std::string& title : titles) {
        const std::string path = GetConfigFileName(title);
        // Because Folder ends in a separator, its parent_path is the private folder itself, where
        // every file must sit directly.
        EXPECT_EQ(Utf8Path(path).parent_path(), Utf8Path(Folder()).parent_path()) << path;
        EXPECT_TRUE(path.ends_with(".ini")) << path;
        ASSERT_TRUE(SaveLocalSettings(title, TDisplayState{})) << path;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
    // A walk over the whole home catches a file written anywhere other than that folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FHome.Path())) {
        if (!entry.is_directory()) {
            EXPECT_EQ(entry.path().parent_path(), Utf8Path(Folder()).parent_path()) << entry.path();
        }
    }
}

TEST_F(LocalSettings, WithoutAPrivateFolderNothingIsReadOrWritten) {
    test::WriteFile(FHome / "not-a-folder", "");
    // The variable now names a regular file, so there is no private folder to use.
    FPrivateFolder.emplace(test::PrivateFolderVariable(), FHome / "not-a-folder");
    EXPECT_EQ(GetConfigFileName("Quillon-nowhere"), "");
    TDisplayState state;
    state.FullScreen = true;
    const TDisplayState before = state;
    LoadLocalSettings("Quillon-nowhere", state);
    EXPECT_EQ(state, before);
    EXPECT_FALSE(SaveLocalSettings("Quillon-nowhere", state));
    // Nor does a save fall back to the working directory.
    EXPECT_FALSE(std::filesystem::exists("Quillon-nowhere.ini"));
}

TEST_F(LocalSettings, AFileOverTheBoundIsSetAsideAndTheDefaultsStay) {
    // Readable values first, then padding past the bound: nothing of it may be taken.
    const std::string values = "[Client]\nAccount=big\nSID=9\nResolution=2\nFullScreen=0\n";
    // One comment line of kMaxFileBytes characters puts the file just over the bound.
    const std::string padding = ";" + std::string(TIniFile::kMaxFileBytes, 'x') + "\n";
    test::WriteFile(FileOf("Quillon"), values + padding);
    TDisplayState state;
    LoadLocalSettings("Quillon", state);
    EXPECT_EQ(state, TDisplayState{});
    // The oversized file is renamed whole with a .too-large suffix rather than parsed in part.
    EXPECT_FALSE(std::filesystem::exists(FileOf("Quillon")));
    EXPECT_EQ(std::filesystem::file_size(FileOf("Quillon") + ".too-large"),
              values.size() + padding.size());

    // The next save starts a fresh file; a file just under the bound still reads.
    ASSERT_TRUE(SaveLocalSettings("Quillon", state));
    // A fresh default file stays well under 100 bytes.
    EXPECT_LT(std::filesystem::file_size(FileOf("Quillon")), 100u);
    // values, then ';', then kMaxFileBytes - values - 2 x's, then a newline: this adds up to
    // exactly kMaxFileBytes, so a file at the bound still reads.
    test::WriteFile(FileOf("Quillon"),
                    values + ";" + std::string(TIniFile::kMaxFileBytes - values.size() - 2, 'x') +
                        "\n");
    LoadLocalSettings("Quillon", state);
    EXPECT_EQ(state.RememberedAccount, "big");
    EXPECT_EQ(state.SelectedServerId, 9);
}

} // namespace
} // namespace tarn
