/*
 * Off Windows, none of drive relocation, colour depth correction or the firewall exception
 * applies.
 */
#include "platform/SystemChecks.h"

#include "platform/DriveRelocation.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(SystemChecks, NothingOfTheWindowsStartUpAppliesHere) {
    EXPECT_FALSE(DriveRelocationApplies());
    EXPECT_FALSE(ColourDepthCorrectionApplies());
    EXPECT_FALSE(FirewallExceptionApplies());
}

} // namespace
} // namespace tarn
