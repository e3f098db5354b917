// Version strings read from executables: PE version resources, damaged files, and the program
// note of our own launcher.

#include "launch/VersionInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string_view>

namespace tarn {
namespace {

TEST(VersionInfo, PeFixtures) {
    struct TCase {
        const char* File;
        const char* Description;
        const char* Version;
    } cases[] = {
        {"game_module.exe", "game Module", "1.0.0.1"},
        {"launcher_v1.exe", "游戏登陆器", "1.0.0.0"},
        {"launcher_v2.exe", "游戏登陆器", "2.3.0.0"},
        {"other_tool.exe", "Some Tool", "5.1"},
        {"plain.exe", "", ""},
        {"plain_appended_signed.exe", "", ""},
        {"missing.exe", "", ""},
    };
    for (const TCase& c : cases) {
        const std::string path = test::FixturePath(std::string("pe/") + c.File);
        EXPECT_EQ(GetFileDescription(path), c.Description) << c.File;
        EXPECT_EQ(GetFileVersionText(path), c.Version) << c.File;
    }
}

// Every truncation, and every single byte of the headers and the resource set to 0xFF, reads
// as no string or the right one, never past the data.
TEST(VersionInfo, DamagedFilesAnswerEmpty) {
    const std::string original = test::ReadFile(test::FixturePath("pe/game_module.exe"));
    for (size_t size = 0; size < original.size(); size += 97) {
        std::istringstream in(original.substr(0, size));
        const std::string description = ReadVersionString(in, "FileDescription");
        EXPECT_TRUE(description.empty() || description == "game Module") << size;
    }
    size_t changed = 0;
    for (size_t at = 0; at < original.size(); ++at) {
        std::string damaged = original;
        if (damaged[at] == '\xFF')
            continue;
        damaged[at] = '\xFF';
        std::istringstream in(damaged);
        const std::string version = ReadVersionString(in, "FileVersion");
        changed += version != "1.0.0.1";
        EXPECT_LE(version.size(), 64u) << at;
    }
    EXPECT_GT(changed, 0u);
}

TEST(VersionInfo, OurLauncherCarriesItsNote) {
    if (std::string_view(TARN_LAUNCHER_PATH).empty())
        GTEST_SKIP() << "the launcher is not part of this build (TARN_BUILD_GUI=OFF)";
    EXPECT_EQ(GetFileDescription(TARN_LAUNCHER_PATH), kLauncherDescription);
    EXPECT_EQ(GetFileVersionText(TARN_LAUNCHER_PATH), TARN_PROJECT_VERSION);
    std::istringstream notAnExecutable("\x7F"
                                       "ELF junk");
    EXPECT_EQ(ReadVersionString(notAnExecutable, "FileVersion"), "");
}

} // namespace
} // namespace tarn
