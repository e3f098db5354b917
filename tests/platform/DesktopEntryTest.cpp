// The desktop entry that points players at the installed launcher.

#include "platform/DesktopEntry.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Path gets the target's folder unquoted. Exec wraps the whole path in quotes, puts two
// backslashes before each quote and dollar sign, and doubles the percent sign. The line break in
// the name is written as the two characters backslash and n, so the name cannot start a new line.
TEST(DesktopEntry, TargetIsQuotedAsTheRulesSay) {
    EXPECT_EQ(DesktopEntryText("/games/My \"Best\" $Game 100%/demo.exe", "演示\n[x]"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=演示\\n[x]\n"
              "Exec=\"/games/My \\\\\"Best\\\\\" \\\\$Game 100%%/demo.exe\"\n"
              "Path=/games/My \"Best\" $Game 100%\n"
              "Terminal=false\n");
}

// The file is named after the title with the slash turned into an underscore and is made
// executable for its owner. A second call on an existing file still reports success but leaves its
// content as it was.
TEST(DesktopEntry, AnExistingEntryIsLeftAlone) {
    test::TTempFolder folder;
    const std::string desktop = folder.Path().string() + "/Desktop/";
    ASSERT_TRUE(CreateDesktopEntry(desktop, "/games/demo.exe", "a/b"));
    const std::string path = desktop + "a_b.desktop";
    EXPECT_EQ(test::ReadFile(path), DesktopEntryText("/games/demo.exe", "a/b"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    test::WriteFile(path, "elsewhere");
    EXPECT_TRUE(CreateDesktopEntry(desktop, "/games/demo.exe", "a/b"));
    EXPECT_EQ(test::ReadFile(path), "elsewhere");
}

// XDG_CONFIG_HOME points at a folder with no user-dirs settings, so DesktopFolder falls back to
// HOME's Desktop with a trailing slash. Both variables are set back afterwards.
TEST(DesktopEntry, DesktopFolderFallsBackToHomeDesktop) {
    test::TTempFolder home;
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string savedConfig =
        std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    EXPECT_EQ(DesktopFolder(), home / "Desktop/");
    setenv("HOME", savedHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

} // namespace
} // namespace tarn
