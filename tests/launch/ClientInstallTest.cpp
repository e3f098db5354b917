// Client-folder decisions: version comparison, file lists, the launcher copy and the restored
// client executable, with real Windows executables as fixtures.

#include "launch/ClientInstall.h"

#include "launch/Registry.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;

TEST(ClientInstall, ListFilesMatchesPlainFilesOnly) {
    test::TTempFolder folder;
    for (const char* name : {"b.exe", "A.EXE", ".hidden.exe", "c.exe.txt"})
        test::WriteFile(folder / name, "");
    fs::create_directory(folder / "dir.exe");
    std::vector<std::string> list = {"stale"};
    ListFiles(list, folder / "*.exe");
    EXPECT_EQ(list, (std::vector<std::string>{folder / ".hidden.exe", folder / "A.EXE",
                                              folder / "b.exe"}));
    ListFiles(list, folder / "missing/*.exe");
    EXPECT_TRUE(list.empty());
}

class ClientFolderFixture : public ::testing::Test {
protected:
    std::string Client() const { return FFolder.Path().string() + "/"; }
    void Put(const char* fixture, const std::string& as) {
        fs::copy_file(test::FixturePath(std::string("pe/") + fixture), FFolder / as,
                      fs::copy_options::overwrite_existing);
    }
    test::TTempFolder FFolder;
};

TEST_F(ClientFolderFixture, LauncherCopyIsReplacedWhenOlderOrNotALauncher) {
    const std::string launcher = test::FixturePath("pe/launcher_v2.exe");
    struct TCase {
        const char* Existing; // nullptr: no file yet
        bool Replaced;
    } cases[] = {
        {nullptr, true},           {"launcher_v1.exe", true}, {"launcher_v2.exe", false},
        {"game_module.exe", true}, {"plain.exe", true},
    };
    for (const TCase& c : cases) {
        fs::remove(FFolder / "demo.exe");
        if (c.Existing)
            Put(c.Existing, "demo.exe");
        EXPECT_EQ(InstallLauncherCopy(launcher, FFolder / "demo.exe", "2.3.0.0"), c.Replaced)
            << (c.Existing ? c.Existing : "none");
        EXPECT_EQ(test::ReadFile(FFolder / "demo.exe"), test::ReadFile(launcher));
    }
    // A newer copy stays even when the running launcher is older.
    Put("launcher_v2.exe", "demo.exe");
    EXPECT_FALSE(InstallLauncherCopy(test::FixturePath("pe/launcher_v1.exe"), FFolder / "demo.exe",
                                     "1.0.0.0"));
    EXPECT_EQ(test::ReadFile(FFolder / "demo.exe"), test::ReadFile(launcher));
}

TEST_F(ClientFolderFixture, ClientExecutableIsRestoredFromAGameModule) {
    Put("other_tool.exe", "a_tool.exe");
    Put("game_module.exe", "client.exe");
    EXPECT_TRUE(RestoreClientExecutable(Client(), "Game.exe"));
    EXPECT_EQ(test::ReadFile(FFolder / "Game.exe"), test::ReadFile(FFolder / "client.exe"));
    EXPECT_FALSE(RestoreClientExecutable(Client(), "Game.exe")); // already a game module

    Put("plain.exe", "Game.exe"); // a client that is not described as one is replaced
    EXPECT_TRUE(RestoreClientExecutable(Client(), "Game.exe"));
    EXPECT_EQ(test::ReadFile(FFolder / "Game.exe"), test::ReadFile(FFolder / "client.exe"));

    fs::remove(FFolder / "client.exe");
    fs::remove(FFolder / "Game.exe");
    EXPECT_FALSE(RestoreClientExecutable(Client(), "Game.exe"));
    EXPECT_FALSE(fs::exists(FFolder / "Game.exe"));
}

TEST(ClientInstall, RegistryValuesAreTrimmedAndPerChannel) {
    test::TTempFolder folder;
    TKeyValueStore store(folder / "registry.ini");
    std::string value = "unchanged";
    EXPECT_FALSE(ReadRegValue(kClientFolderKey, ClientFolderValueName(12), value, store));
    EXPECT_EQ(value, "");
    ASSERT_TRUE(WriteRegValue(kClientFolderKey, "Path12", "  /games/GameClient12/ ", store));
    EXPECT_TRUE(ReadRegValue(kClientFolderKey, ClientFolderValueName(12), value, store));
    EXPECT_EQ(value, "/games/GameClient12/");
    EXPECT_FALSE(ReadRegValue(kClientFolderKey, ClientFolderValueName(-1), value, store));
    // Compared as paths: the folder ends with the system's delimiter.
    EXPECT_EQ(Utf8Path(DefaultClientFolder("/dl/", 12)), Utf8Path("/dl/GameClient12/"));
}

} // namespace
} // namespace tarn
