// The folders a client folder must never be on POSIX systems, written directly and reached
// through symbolic links.

#include "launch/ClientInstall.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(ClientInstall, SystemFoldersAreNeverClientFolders) {
    test::TTempFolder folder;
    const std::string home = folder / "home";
    std::filesystem::create_directories(folder / "home/games");
    std::filesystem::create_directory_symlink("/", folder / "root-link");
    std::filesystem::create_directory_symlink(home, folder / "home-link");
    const struct {
        std::string Folder;
        const char* System; // "" when the folder may hold a client
    } cases[] = {
        {"/", "/"},
        {"//", "/"},
        {"/etc/", "/etc"},
        {"/usr", "/usr"},
        {"/usr/../var/", "/var"},
        {"/lib64/", "/lib64"},
        {"/proc", "/proc"},
        {folder / "root-link/", "/"},
        {folder / "root-link/etc/", "/etc"},
        {home + "/", home.c_str()},
        {folder / "home-link/", home.c_str()},
        {home + "/games/", ""},
        {folder / "home-link/games/GameClient7/", ""},
        {"/usr/local/games/", ""},
        {"/library/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemFolderBehind(c.Folder, home), c.System) << c.Folder;
}

} // namespace
} // namespace tarn
