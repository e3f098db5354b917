// The Windows start-up checks never stop the launcher: whatever the system refuses comes back
// as a reason to log.

#include "platform/SystemChecks.h"

#include "platform/DriveRelocation.h"
#include "platform/Executable.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(SystemChecksWin, TheWindowsStartUpStepsApply) {
    EXPECT_TRUE(DriveRelocationApplies());
    EXPECT_TRUE(ColourDepthCorrectionApplies());
    EXPECT_TRUE(FirewallExceptionApplies());
}

// Adding a rule needs administrator rights (and, under Wine, a firewall that is not there):
// either way the answer is a reason or success, never a crash or a hang.
TEST(SystemChecksWin, AFirewallExceptionThatCannotBeAddedGivesAReason) {
    const std::string result = AddFirewallException("TarnLoginTest", RunningExecutablePath());
    if (!result.empty()) {
        EXPECT_NE(result.find("failed"), std::string::npos) << result;
    }
}

} // namespace
} // namespace tarn
