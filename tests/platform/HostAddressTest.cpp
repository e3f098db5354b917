/*
 * Checks that ResolveHostAddress keeps a dotted address, turns localhost into the loopback
 * address, and gives empty text for an empty or unresolvable name.
 */
#include "platform/HostAddress.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(HostAddress, ResolvesNamesAndKeepsAddresses) {
    EXPECT_EQ(ResolveHostAddress("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(ResolveHostAddress("localhost"), "127.0.0.1");
    EXPECT_EQ(ResolveHostAddress(""), "");
    EXPECT_EQ(ResolveHostAddress("no-such-host.invalid"), "");
}

} // namespace
} // namespace tarn
