// The system's reading of version resources, on the executables the launcher tells apart.

#include "platform/VersionResource.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// The fixtures lie in the Linux tree, which Wine shows as drive Z:.
std::string WindowsFixture(const std::string& name) {
    const std::string path = test::FixturePath("pe/" + name);
    return path.front() == '/' ? "Z:" + path : path;
}

TEST(VersionResource, TheSystemReadsTheFixturesStrings) {
    const struct {
        const char* File;
        std::optional<std::string> Description, Version;
    } cases[] = {
        {"game_module.exe", "game Module", "1.0.0.1"}, {"launcher_v1.exe", "游戏登陆器", "1.0.0.0"},
        {"launcher_v2.exe", "游戏登陆器", "2.3.0.0"},  {"other_tool.exe", "Some Tool", "5.1"},
        {"plain.exe", std::nullopt, std::nullopt},     {"missing.exe", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemVersionString(WindowsFixture(c.File), "FileDescription"), c.Description)
            << c.File;
        EXPECT_EQ(SystemVersionString(WindowsFixture(c.File), "FileVersion"), c.Version) << c.File;
    }
    EXPECT_EQ(SystemVersionString(WindowsFixture("game_module.exe"), "NoSuchString"), "");
}

} // namespace
} // namespace tarn
