/*
 * Checks display mode enumeration against the DISPLAY variable. The fixture saves DISPLAY before
 * each test and afterwards restores it, or unsets it if it was absent. One test can then clear it
 * or point it at an unreachable server while the other runs only against the real one.
 */
#include "platform/DisplayModes.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tarn {
namespace {

class DisplayModes : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY"))
            FSavedDisplay = display;
    }
    void TearDown() override {
        if (FSavedDisplay)
            setenv("DISPLAY", FSavedDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    std::optional<std::string> FSavedDisplay;
};

TEST_F(DisplayModes, WithoutAReachableDisplayThereAreNone) {
    unsetenv("DISPLAY");
    EXPECT_TRUE(EnumerateDisplayModes().empty());
    // The variable is set but names a display the test expects not to answer, so the list must
    // still be empty.
    setenv("DISPLAY", ":9999", 1);
    EXPECT_TRUE(EnumerateDisplayModes().empty());
}

// Runs only where a display is reachable, for example under xvfb-run.
TEST_F(DisplayModes, ARunningDisplayReportsUsableModes) {
    if (!FSavedDisplay)
        GTEST_SKIP() << "no display";
    for (const TDisplayMode& mode : EnumerateDisplayModes()) {
        EXPECT_GT(mode.Width, 0);
        EXPECT_GT(mode.Height, 0);
        EXPECT_GE(mode.BitsPerPixel, 8);
        EXPECT_GE(mode.Refresh, 0);
    }
}

} // namespace
} // namespace tarn
