/*
 * Tests the per-user and temporary folders, atomic file writes, free space queries and the
 * executable's own path. Before each test, the UserFolders fixture points XDG_CACHE_HOME,
 * XDG_CONFIG_HOME and TMPDIR into one temporary folder and unsets them afterwards. Every folder
 * and file the code makes therefore lands inside that folder and goes away with it.
 */
#include "platform/Executable.h"
#include "platform/Files.h"
#include "platform/TickCount.h"
#include "platform/UserFolders.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarn {
namespace {

// Keeps the setuid, setgid and sticky bits as well as the permissions. A failed stat leaves the
// zeroed struct, so the result is 0.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class UserFolders : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CACHE_HOME", (FHome / "cache/deeper").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (FHome / "config").c_str(), 1);
        setenv("TMPDIR", FHome.Path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CACHE_HOME");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("TMPDIR");
    }
    test::TTempFolder FHome;
};

TEST_F(UserFolders, PrivateFoldersAreCreatedForTheOwnerOnly) {
    // The private folder is the cache base plus tarnwick/ and must be created with mode 0700. The
    // config folder follows XDG_CONFIG_HOME the same way.
    const std::string cache = UserPrivateFolder();
    EXPECT_EQ(cache, FHome / "cache/deeper/tarnwick/"); // missing parents are made too
    EXPECT_EQ(ModeOf(cache), 0700u);
    EXPECT_EQ(UserConfigFolder(), FHome / "config/tarnwick/");

    chmod(cache.c_str(), 0755); // a folder left open by something else is tightened
    EXPECT_EQ(UserPrivateFolder(), cache);
    EXPECT_EQ(ModeOf(cache), 0700u);
}

// Temporary names start with TMPDIR plus a slash, then the prefix. Files are 0600, and folders are
// 0700 and end in a slash. Two calls with the same prefix must give different names.
TEST_F(UserFolders, TemporaryFilesAndFolders) {
    EXPECT_EQ(SystemTempFolder(), FHome.Path().string() + "/");
    auto file = MakeTempFile("tarn-");
    auto folder = MakeTempFolder("tarn-");
    ASSERT_TRUE(file && folder);
    EXPECT_EQ(file->rfind(SystemTempFolder() + "tarn-", 0), 0u);
    EXPECT_EQ(ModeOf(*file), 0600u);
    EXPECT_EQ(ModeOf(*folder), 0700u);
    EXPECT_EQ(folder->back(), '/');
    EXPECT_NE(*MakeTempFile("tarn-"), *file);
}

// The second write replaces the content whole, and the file keeps the requested 0600. A write into
// a folder that does not exist fails and fills the reason. Reading a missing file gives an empty
// result rather than empty text.
TEST_F(UserFolders, AtomicWriteReplacesWholeFilesWithTheirMode) {
    const std::string path = FHome / "settings.ini";
    ASSERT_TRUE(WriteFileAtomically(path, "first", 0600));
    ASSERT_TRUE(WriteFileAtomically(path, "second", 0600));
    EXPECT_EQ(ReadWholeFile(path), "second");
    EXPECT_EQ(ModeOf(path), 0600u);
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(FHome / "no/such/folder/x", "x", 0600, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(ReadWholeFile(FHome / "missing"));
}

// A path not made yet counts on the filesystem of its nearest existing folder.
TEST_F(UserFolders, FreeDiskBytesOfMissingPathsAreThoseOfTheirFolder) {
    const std::optional<int64_t> here = FreeDiskBytes(FHome.Path().string());
    ASSERT_TRUE(here);
    EXPECT_GT(*here, 0);
    const std::optional<int64_t> below = FreeDiskBytes(FHome / "not/made/yet.zip");
    ASSERT_TRUE(below);
    // Other tests write meanwhile; the two readings are of the same disk.
    EXPECT_NEAR(static_cast<double>(*below), static_cast<double>(*here), 64.0 * 1024 * 1024);
}

// Only the test binary's name is looked for in the path. FolderOf keeps the trailing slash and
// gives an empty folder for a bare name. Two tick readings in a row must never go backwards.
TEST(Executable, PathAndFolder) {
    const std::string self = RunningExecutablePath();
    EXPECT_NE(self.find("tarn_platform_tests"), std::string::npos);
    EXPECT_EQ(FolderOf("/opt/game/launcher"), "/opt/game/");
    EXPECT_EQ(FolderOf("launcher"), "");
    uint64_t a = TickCountMs(), b = TickCountMs();
    EXPECT_LE(a, b);
}

} // namespace
} // namespace tarn
