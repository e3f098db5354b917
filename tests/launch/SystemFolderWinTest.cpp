// The folders a client folder must never be on Windows: drive roots and the system's own
// folders however they are spelt, and the player's profile. Wine makes no folder links, so the
// links of the POSIX form have no counterpart here.

#include "launch/ClientInstall.h"
#include "support/TestSupport.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <shlobj.h>

namespace tarn {
namespace {

std::string ShellFolder(int csidl) {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return Utf8Text(std::filesystem::path(folder));
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Slashed(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

TEST(ClientInstall, SystemFoldersAreNeverClientFoldersOnWindows) {
    const std::string windows = ShellFolder(CSIDL_WINDOWS);
    const std::string programs = ShellFolder(CSIDL_PROGRAM_FILES);
    const std::string profiles = Utf8Text(Utf8Path(ShellFolder(CSIDL_PROFILE)).parent_path());
    ASSERT_FALSE(windows.empty() || programs.empty() || profiles.empty());
    test::TTempFolder folder;
    const std::string home = folder / "玩家";
    std::filesystem::create_directories(Utf8Path(home + "\\games"));
    const struct {
        std::string Folder;
        bool Refused;
    } cases[] = {
        {"C:\\", true},
        {"c:/", true},
        {"C:", true},
        {"D:\\", true},
        {"\\\\server\\share\\", true},
        {windows + "\\", true},
        {Upper(windows), true},
        {Slashed(windows) + "/System32/", true},
        {windows + "\\Games\\..\\", true},
        {windows + "\\Games\\", false},
        {programs + "\\", true},
        {programs + "\\Quillon\\GameClient7\\", false},
        {profiles + "\\", true},
        {home + "\\", true},
        {Upper(home) + "\\", true},
        {Slashed(home) + "/", true},
        {home + "\\games\\", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!SystemFolderBehind(c.Folder, home).empty(), c.Refused) << c.Folder;
}

} // namespace
} // namespace tarn
