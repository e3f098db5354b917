/*
 * Checks two lookups. TServerConnectList finds an endpoint either by the host text it was added
 * under or by the address later stored in FIP, and the comparison is exact and case-sensitive.
 * IsIPv4Text reports a dotted quad found anywhere in a string, not only a whole-string match.
 */
#include "serverlist/ServerConnect.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(ServerConnect, EndpointsAreFoundByHostTextOrAddress) {
    TServerConnectList list;
    EXPECT_EQ(list.GetServer("gate.example"), nullptr);
    // AddDomain returns a reference into the list. That reference must stay valid across the later
    // AddDomain call, because the pointer comparisons below compare against it.
    TServerConnectInfo& first = list.AddDomain("gate.example");
    first.FPort = 7000;
    first.FIP = "10.1.2.3";
    list.AddDomain("other.example");
    EXPECT_EQ(list.GetServer("gate.example"), &first);
    EXPECT_EQ(list.GetServer("10.1.2.3"), &first);      // the resolved address finds it too
    EXPECT_EQ(list.GetServer("GATE.example"), nullptr); // exact comparison
    EXPECT_EQ(list.GetServer("gate.example")->FPort, 7000);
}

TEST(ServerConnect, IPv4TextIsFoundAnywhereInTheText) {
    const struct {
        const char* Text;
        bool IsAddress;
    } cases[] = {
        {"127.0.0.1", true},
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"s10.0.0.1.example", true}, // not anchored: a name holding a dotted quad counts
        {"gate.example", false},
        {"", false},
        {"1.2.3", false},
        {"256.1.1", false},
        {"a.b.c.d", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIPv4Text(c.Text), c.IsAddress) << c.Text;
}

} // namespace
} // namespace tarn
