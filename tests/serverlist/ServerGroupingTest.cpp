/*
 * Verifies GroupServersByName, which turns a flat TServerList into tree entries. Each distinct
 * group name gets one header, placed where that name first appears, and the header is followed by
 * every server with that name in list order. TreeText flattens the result into one line, so each
 * table row states the whole expected tree. The last test loads a document through TServerInfo to
 * show that equal names coming from different group tags merge under one header.
 */
#include "serverlist/ServerGrouping.h"

#include "serverlist/ServerInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarn {
namespace {

// The tree as text: "[group]" for a header, the display name for a server.
std::string TreeText(const std::vector<TServerTreeEntry>& entries) {
    std::string text;
    for (const TServerTreeEntry& entry : entries) {
        if (!text.empty())
            text += ' ';
        // Headers are bracketed so that an empty group name still shows, as "[]", and cannot be
        // mistaken for a server's display name.
        text += entry.IsGroupHeader ? "[" + entry.GroupName + "]" : entry.Item->DisplayName();
    }
    return text;
}

TEST(GroupServersByName, GroupsInOrderOfFirstOccurrence) {
    const struct {
        std::vector<std::string> Groups; // group name of server i, whose display name is i
        const char* Tree;
    } cases[] = {
        {{}, ""},
        {{"A"}, "[A] 0"},
        {{"A", "A", "A"}, "[A] 0 1 2"},
        {{"A", "B", "A", "C", "B"}, "[A] 0 2 [B] 1 4 [C] 3"},
        {{"B", "A", "B"}, "[B] 0 2 [A] 1"},
        {{"a", "A", "a "}, "[a] 0 [A] 1 [a ] 2"}, // exact comparison
        {{"电信", "网通", "电信"}, "[电信] 0 2 [网通] 1"},
        // servers without a group name gather under an empty header of their own
        {{"", "A", ""}, "[] 0 2 [A] 1"},
    };
    for (const auto& c : cases) {
        TServerList list;
        for (size_t i = 0; i < c.Groups.size(); ++i) {
            TServerItem& item = list.Add();
            item.FGroupName = c.Groups[i];
            item.FDisplayName = std::to_string(i);
        }
        EXPECT_EQ(TreeText(GroupServersByName(list)), c.Tree);
    }
}

TEST(GroupServersByName, EntriesPointAtTheListsServers) {
    TServerList list;
    list.Add().FGroupName = "A";
    list.Add().FGroupName = "B";
    const std::vector<TServerTreeEntry> entries = GroupServersByName(list);
    ASSERT_EQ(entries.size(), 4u);
    // Header entries carry no server pointer. Server entries point into the list's own items, so
    // the tree refers to the list rather than holding copies.
    EXPECT_EQ(entries[0], (TServerTreeEntry{true, "A", nullptr}));
    EXPECT_EQ(entries[1], (TServerTreeEntry{false, "A", &list.Items(0)}));
    EXPECT_EQ(entries[2], (TServerTreeEntry{true, "B", nullptr}));
    EXPECT_EQ(entries[3], (TServerTreeEntry{false, "B", &list.Items(1)}));
}

TEST(GroupServersByName, EqualGroupNamesOfTheDocumentShareOneHeader) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(R"({
        "serverGroup": [{"tag": 1, "name": "电信"}, {"tag": 2, "name": "网通"},
                        {"tag": 3, "name": "电信"}],
        "serverData": [{"tag": 3, "srvname": "c1"}, {"tag": 1, "srvname": "a1"},
                       {"tag": 2, "srvname": "b1"}, {"tag": 1, "srvname": "a2"},
                       {"tag": 3, "srvname": "c2"}]})"));
    // Each tag's servers arrive in reverse document order, so a2 comes before a1. Tag 1's servers
    // precede tag 3's because tag 1's group is listed first, and the two name-equal groups then
    // merge into one header.
    EXPECT_EQ(TreeText(GroupServersByName(info.ServerList())), "[电信] a2 a1 c2 c1 [网通] b1");
}

} // namespace
} // namespace tarn
