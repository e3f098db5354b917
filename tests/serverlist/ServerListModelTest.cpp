/*
 * Exercises how TServerInfo reads a server list document. Groups from "serverGroup" and entries
 * from "serverData" are matched by tag into the parsed TSrvlist, and each placement becomes a flat
 * TServerItem in ServerList. TServerView and Servers reduce each loaded server to the compared
 * fields, and OneGroup wraps entries in a document with one group of tag 1 named G, so most tables
 * give only entries. The tests pin several reading rules: values of the wrong type, the long and
 * short entry forms, the membership bound and nesting limits. They also pin that loads append
 * servers while replacing the document, and how the surrounding item, update and Clear code
 * behaves.
 */
#include "serverlist/LargeListInputs.h"
#include "serverlist/ServerInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarn {
namespace {

// What a loaded server shows of itself, compact enough for tables.
struct TServerView {
    // Srvid is held as text, and a missing id shows as "0" in the tables.
    std::string GroupName, DisplayName, Host;
    int32_t Port;
    std::string Srvid;
    int32_t State;

    // The defaulted comparison lets whole vectors of views be compared, and operator<< lets gtest
    // print the view that differs.
    bool operator==(const TServerView&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const TServerView& v) {
        return out << v.GroupName << "/" << v.DisplayName << " " << v.Host << ":" << v.Port
                   << " id " << v.Srvid << " state " << v.State;
    }
};

// Walks ServerList in stored order, which is the order every expected table follows.
std::vector<TServerView> Servers(const TServerInfo& info) {
    std::vector<TServerView> views;
    for (const TServerItem& s : info.ServerList())
        views.push_back({s.GroupName(), s.DisplayName(), s.Host(), s.Port(), s.Srvid(), s.State()});
    return views;
}

std::vector<std::string> DisplayNames(const TServerInfo& info) {
    std::vector<std::string> names;
    for (const TServerItem& s : info.ServerList())
        names.push_back(s.DisplayName());
    return names;
}

// A document with one group of tag 1 named "G" around the given entries.
std::string OneGroup(const std::string& entries, const std::string& root = "root") {
    // The root defaults to "root". That is why a host built without "srvip" reads s<main id>-root:
    // mainsrvid 12 gives s12-root.
    return R"({"srvRoot":")" + root + R"(","serverGroup":[{"tag":1,"name":"G"}],"serverData":[)" +
           entries + "]}";
}

std::vector<TServerView> LoadOneGroup(const std::string& entries) {
    TServerInfo info;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a void function. A failed load
    // then shows up as a short or empty vector in the caller's comparison.
    EXPECT_TRUE(info.LoadServerListFromJSONString(OneGroup(entries))) << entries;
    return Servers(info);
}

TEST(ServerListDocument, EntriesGoToEveryGroupOfTheirTag) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(R"({
        "serverGroup": [{"tag": 1, "name": "One"}, {"tag": 2, "name": "Two"}],
        "serverData": [{"tag": 2, "srvname": "first"}, {"tag": 1, "srvname": "second"},
                       {"tag": 3, "srvname": "third"}]})"));
    // The tag 3 entry matches no group and is dropped, so each of the two groups holds just its
    // own entry.
    const TSrvlist& document = info.Srvlist();
    ASSERT_EQ(document.Count(), 2u);
    ASSERT_EQ(document.GetItem(0)->Count(), 1u);
    EXPECT_EQ(document.GetItem(0)->GetItem(0)->Srvname(), "second");
    ASSERT_EQ(document.GetItem(1)->Count(), 1u);
    EXPECT_EQ(document.GetItem(1)->GetItem(0)->Srvname(), "first");
    // An index past the end gives nullptr rather than failing.
    EXPECT_EQ(document.GetItem(2), nullptr);
    EXPECT_EQ(document.GetItem(0)->GetItem(1), nullptr);
    // ServerList follows group order, not entry order, so "second" (group One) comes before
    // "first".
    EXPECT_EQ(DisplayNames(info), (std::vector<std::string>{"second", "first"}));
}

TEST(ServerListDocument, GroupsWithTheSameTagBothReceiveEveryEntry) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(R"({
        "serverGroup": [{"tag": 4, "name": "A"}, {"tag": 4, "name": "B"}],
        "serverData": [{"tag": 4, "srvname": "x"}, {"tag": 4, "srvname": "y"}]})"));
    std::vector<std::string> placed;
    for (const TServerView& s : Servers(info))
        placed.push_back(s.GroupName + ":" + s.DisplayName);
    // Every group whose tag matches receives every entry. Within each group the entries are
    // reversed, as everywhere else.
    EXPECT_EQ(placed, (std::vector<std::string>{"A:y", "A:x", "B:y", "B:x"}));
}

TEST(ServerListDocument, GroupMembershipsAreBounded) {
    // 400 x 500 is exactly the bound of 200 000; 8000 x 8000 is a 48 KB text that would make
    // 64 million.
    const struct {
        size_t Groups, Entries;
        bool Loads;
    } cases[] = {{400, 500, true}, {401, 500, false}, {8000, 8000, false}};
    for (const auto& c : cases) {
        TSrvlist document;
        document.AddItem(TServerGroupItem("stale", 0, 0));
        // Memberships are groups times entries of one tag. 400 x 500 = 200 000 is accepted, while
        // 401 x 500 = 200 500 exceeds the bound and InitServerLst returns false.
        EXPECT_EQ(document.InitServerLst(test::SameTagServerList(c.Groups, c.Entries)), c.Loads)
            << c.Groups;
        // The stale group added first shows that a refused document still clears the old groups,
        // leaving Count 0.
        EXPECT_EQ(document.Count(), c.Loads ? c.Groups : 0) << c.Groups;
    }
}

TEST(ServerListDocument, EachGroupsServersComeInReverseDocumentOrder) {
    // A, B, C come out as C, B, A. Without srvip, srvid or port, the view shows host s0-root, port
    // 0 and id "0".
    EXPECT_EQ(LoadOneGroup(R"({"tag":1,"srvname":"A"},{"tag":1,"srvname":"B"},)"
                           R"({"tag":1,"srvname":"C"})"),
              (std::vector<TServerView>{{"G", "C", "s0-root", 0, "0", 0},
                                        {"G", "B", "s0-root", 0, "0", 0},
                                        {"G", "A", "s0-root", 0, "0", 0}}));
}

TEST(ServerListDocument, StateFiveLeavesTheEntryOutAndOthersGiveTheirSuffix) {
    const struct {
        int State;
        bool Listed;
        const char* Suffix;
    } cases[] = {{0, true, ""},      {1, true, "-新服"}, {2, true, "-畅通"}, {3, true, "-爆满"},
                 {4, true, "-维护"}, {5, false, ""},     {6, true, ""},      {-1, true, ""}};
    for (const auto& c : cases) {
        TServerInfo info;
        ASSERT_TRUE(info.LoadServerListFromJSONString(
            OneGroup(R"({"tag":1,"state":)" + std::to_string(c.State) + "}")));
        // State 5 hides the entry. States 0, 6 and -1 stay listed with an empty suffix, so only 1
        // to 4 produce text.
        ASSERT_EQ(info.ServerList().Count(), c.Listed ? 1u : 0u) << c.State;
        if (c.Listed) {
            EXPECT_EQ(info.ServerList().Items(0).State(), c.State);
            EXPECT_EQ(info.ServerList().Items(0).StateText(), c.Suffix) << c.State;
        }
    }
}

TEST(ServerListDocument, LongAndShortFormsOfAnEntry) {
    const struct {
        const char* Entry;
        TServerView Expected;
    } cases[] = {
        {R"({"tag":1,"srvid":7,"port":7000,"state":2,"mainsrvid":12,"srvname":"N",)"
         R"("srvip":"gate.example"})",
         {"G", "N", "gate.example", 7000, "7", 2}},
        // no "srvip": the default host from the main server id and the root
        {R"({"tag":1,"mainsrvid":12})", {"G", "", "s12-root", 0, "0", 0}},
        {R"({"tag":1,"mainsrvid":12,"srvip":""})", {"G", "", "s12-root", 0, "0", 0}},
        // short form: "t" decides, the long "srvip" is dropped, "i" is the host
        {R"({"t":1,"d":8,"p":7100,"s":1,"m":3,"n":"S","srvip":"long.host","i":"short.host"})",
         {"G", "S", "short.host", 7100, "8", 1}},
        {R"({"t":1,"m":3,"mainsrvid":9,"srvip":"long.host"})", {"G", "", "s3-root", 0, "0", 0}},
        // a long-form tag wins; short keys are then ignored
        {R"({"tag":1,"t":2,"srvname":"L","n":"S","p":1})", {"G", "L", "s0-root", 0, "0", 0}},
        {R"({"tag":0,"t":1,"n":"S"})", {"G", "S", "s0-root", 0, "0", 0}},
    };
    // In the short form, d is srvid, p the port, s the state, m mainsrvid, n the name and i the
    // host. Long keys are not read there, so with i absent the host falls back to m: m 3 gives
    // s3-root even though mainsrvid 9 and srvip are present. A tag of 0 counts as absent and lets
    // "t" choose the short form.
    for (const auto& c : cases)
        EXPECT_EQ(LoadOneGroup(c.Entry), std::vector<TServerView>{c.Expected}) << c.Entry;
}

// "x" replaces the port when it is a JSON integer, or a text holding a plain signed decimal that
// fits in 32 bits. Empty text and null keep the entry's own port. Any other text, a fraction, a
// boolean, spaces or 4294967296 drop the entry.
TEST(ServerListDocument, ProxyPortReplacesThePortOrDropsTheEntry) {
    const struct {
        const char* X;
        bool Listed;
        int32_t Port;
    } cases[] = {
        {R"(9000)", true, 9000},       {R"("9000")", true, 9000}, {R"("")", true, 7000},
        {R"(null)", true, 7000},       {R"("-5")", true, -5},     {R"("abc")", false, 0},
        {R"("90 00")", false, 0},      {R"(" 9000")", false, 0},  {R"("9000x")", false, 0},
        {R"("4294967296")", false, 0}, {R"(1.5)", false, 0},      {R"(true)", false, 0},
    };
    for (const auto& c : cases) {
        const std::vector<TServerView> servers =
            LoadOneGroup(std::string(R"({"tag":1,"srvname":"kept"},{"tag":1,"port":7000,"x":)") +
                         c.X + R"(,"srvname":"probe"})");
        // The other entry of the group stays whatever happens to this one.
        ASSERT_EQ(servers.back().DisplayName, "kept") << c.X;
        ASSERT_EQ(servers.size(), c.Listed ? 2u : 1u) << c.X;
        if (c.Listed) {
            // Reversal puts the probe entry first, so front() is the probe whenever it is listed.
            EXPECT_EQ(servers.front().Port, c.Port) << c.X;
        }
    }
}

TEST(ServerListDocument, ReadingRulesOfMembers) {
    const struct {
        const char* Entry;
        TServerView Expected;
    } cases[] = {
        // 64-bit numbers keep their low 32 bits
        {R"({"tag":4294967297,"port":4294967298,"srvid":-4294967295})",
         {"G", "", "s0-root", 2, "1", 0}},
        {R"({"tag":1,"port":2147483648})", {"G", "", "s0-root", -2147483648, "0", 0}},
        // a number read as a text gives its decimal text
        {R"({"tag":1,"srvname":123,"srvip":-7})", {"G", "123", "-7", 0, "0", 0}},
        // a text holding a decimal integer reads as that number, other texts as 0
        {R"({"tag":"1","port":"7000","srvid":"x"})", {"G", "", "s0-root", 7000, "0", 0}},
        {R"({"tag":1,"port":7000.5,"state":true})", {"G", "", "s0-root", 7000, "0", 1}},
        {R"({"tag":1,"srvname":null,"port":null})", {"G", "", "s0-root", 0, "0", 0}},
    };
    // Keeping the low 32 bits works as follows. 4294967297 = 2^32 + 1 gives tag 1, 4294967298
    // gives port 2, and -4294967295 = -2^32 + 1 gives id 1. 2^31 wraps to -2147483648. For these
    // members a fraction is cut (7000.5 gives 7000) and true reads as 1, unlike the proxy port,
    // which drops such entries.
    for (const auto& c : cases)
        EXPECT_EQ(LoadOneGroup(c.Entry), std::vector<TServerView>{c.Expected}) << c.Entry;
}

TEST(ServerListDocument, EntriesOfAGroupWithoutTagNeedATaglessEntry) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(
        R"({"serverGroup":[{"name":"untagged"}],"serverData":[{"n":"a"},{"tag":1}]})"));
    // The untagged group reads as tag 0, so only the tagless entry {"n":"a"} joins it, read in the
    // short form. The tag 1 entry finds no group.
    EXPECT_EQ(DisplayNames(info), std::vector<std::string>{"a"});
}

TEST(ServerListDocument, EveryWayOfWritingTheSameDocument) {
    const std::string entry = R"({"tag":1,"srvname":"N","mainsrvid":2})";
    const struct {
        std::string Text;
        std::vector<TServerView> Expected;
    } cases[] = {
        {"\xEF\xBB\xBF" + OneGroup(entry), {{"G", "N", "s2-root", 0, "0", 0}}},
        // a repeated key keeps its last value, also for the lists themselves
        {OneGroup(R"({"tag":1,"srvname":"old","srvname":"N","mainsrvid":2})"),
         {{"G", "N", "s2-root", 0, "0", 0}}},
        {R"({"serverGroup":[{"tag":1,"name":"G"}],"serverData":[{"tag":1,"srvname":"old"}],)"
         R"("serverData":[)" +
             entry + R"(],"srvRoot":"root"})",
         {{"G", "N", "s2-root", 0, "0", 0}}},
        {R"({"serverGroup":[{"tag":1,"name":"G"}],"serverData":[)" + entry + R"(],"serverData":5})",
         {}},
        // the root may follow the entries that need it
        {R"({"serverGroup":[{"tag":1,"name":"G"}],"serverData":[)" + entry +
             R"(],"srvRoot":"late"})",
         {{"G", "N", "s2-late", 0, "0", 0}}},
        // integers beyond 64 bits read as fractional numbers
        {OneGroup(
             R"({"tag":1,"srvid":18446744073709551617,"srvname":123456789012345678901234567890})"),
         {{"G", "1.2345678901234568e+29", "s0-root", 0, "0", 0}}},
        // groups and entries that are not objects read as empty ones
        {R"({"srvRoot":"root","serverGroup":[5],"serverData":["x",{"tag":1}]})",
         {{"", "", "s0-root", 0, "0", 0}}},
        // nested as deep as allowed
        {OneGroup(entry).insert(1, R"("deep":)" + test::NestedArrays(63) + ","),
         {{"G", "N", "s2-root", 0, "0", 0}}},
    };
    for (const auto& c : cases) {
        TServerInfo info;
        // Notes on the table rows. A leading UTF-8 byte order mark is skipped. A final
        // "serverData":5 wins over the earlier array and leaves no servers. The host uses the root
        // however late "srvRoot" appears. A srvid beyond 64 bits becomes 0, while a huge name
        // prints in shortest round-trip form. The non-object group 5 becomes an untagged, unnamed
        // group that pairs with the empty entry "x", giving the one view with empty group and
        // name. 63 arrays nested under the root object still load.
        EXPECT_TRUE(info.LoadServerListFromJSONString(c.Text)) << c.Text;
        EXPECT_EQ(Servers(info), c.Expected) << c.Text;
    }
    // One level deeper, also with an empty array at the bottom.
    for (const std::string& deep :
         {test::NestedArrays(64), std::string(64, '[') + std::string(64, ']')}) {
        TServerInfo info;
        // Sixty-four nested arrays under the root object exceed the depth limit and the load
        // fails, whatever lies at the bottom.
        EXPECT_FALSE(info.LoadServerListFromJSONString(
            OneGroup(entry).insert(1, R"("deep":)" + deep + ",")));
    }
}

TEST(ServerListDocument, TopLevelMembers) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(R"({
        "resURL":"r","sceneURL":"s","gmResURL":"g","resVer":"v","refer":"f","srvRoot":"root",
        "custom":{"hideCopyright":1},
        "serverGroup":[{"tag":1,"name":"G","hide":3}]})"));
    const TSrvlist& d = info.Srvlist();
    // Concatenating the five texts checks with one comparison that each landed in its own field.
    // "hide" is read per group.
    EXPECT_EQ(d.FresURL + d.FsceneURL + d.FgmResURL + d.FresVer + d.Frefer, "rsgvf");
    EXPECT_EQ(d.FsrvRoot, "root");
    EXPECT_EQ(d.Fcustom.hideCopyright, 1);
    ASSERT_EQ(d.Count(), 1u);
    EXPECT_EQ(d.GetItem(0)->Name(), "G");
    EXPECT_EQ(d.GetItem(0)->Tag(), 1);
    EXPECT_EQ(d.GetItem(0)->Hide(), 3);

    // Absent members overwrite with empty text and 0.
    ASSERT_TRUE(info.LoadServerListFromJSONString("{}"));
    EXPECT_EQ(d.FresURL + d.FsrvRoot, "");
    EXPECT_EQ(d.Fcustom.hideCopyright, 0);
    EXPECT_EQ(d.Count(), 0u);
}

TEST(ServerListDocument, NonArrayListsCountAsAbsent) {
    for (const char* text :
         {R"({"serverGroup":{"tag":1,"name":"G"},"serverData":[{"tag":1}]})",
          R"({"serverGroup":[{"tag":1,"name":"G"}],"serverData":{"tag":1}})",
          R"({"serverGroup":[{"tag":1,"name":"G"}],"serverData":"[{\"tag\":1}]"})",
          R"({"serverGroup":[{"tag":1,"name":"G"}]})", "[]", "5"}) {
        TServerInfo info;
        // Root texts that are an array or a number, and lists that are not arrays, still report
        // success but give no servers.
        EXPECT_TRUE(info.LoadServerListFromJSONString(text)) << text;
        EXPECT_EQ(info.ServerList().Count(), 0u) << text;
    }
}

TEST(ServerListDocument, LoadedServersCarryImageOneAndTheirDefaults) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(
        OneGroup(R"({"tag":1,"srvname":"N","name_color":"#fff","beta":"b","u":"x"})")));
    const TServerItem& server = info.ServerList().Items(0);
    // Every loaded server gets image index 1, is active and enabled, and has an empty key and
    // server name. Colour, beta and the connection flag stay on the parsed entry rather than the
    // server item.
    EXPECT_EQ(server.ImageIndex(), 1);
    EXPECT_TRUE(server.FActive);
    EXPECT_TRUE(server.Enable());
    EXPECT_EQ(server.Key(), "");
    EXPECT_EQ(server.ServerName(), "");
    const TServerItem_JSON& entry = *info.Srvlist().GetItem(0)->GetItem(0);
    EXPECT_EQ(entry.Color(), "#fff");
    EXPECT_EQ(entry.beta(), "b");
    EXPECT_EQ(entry.urlsuffix(), ""); // "u" belongs to the short form only
    EXPECT_FALSE(entry.Connected());
}

TEST(ServerListLoad, AppendsToWhatTheListHolds) {
    const std::string text = OneGroup(R"({"tag":1,"srvname":"a"},{"tag":1,"srvname":"b"})");
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(text));
    ASSERT_TRUE(info.LoadServerListFromJSONString(text));
    // The second load appends its servers after those already listed, giving b a b a. The parsed
    // document is rebuilt each time, so its group holds two entries, not four.
    EXPECT_EQ(DisplayNames(info), (std::vector<std::string>{"b", "a", "b", "a"}));
    EXPECT_EQ(info.Srvlist().GetItem(0)->Count(), 2u); // the document itself is replaced
}

TEST(ServerListLoad, TextsThatDoNotLoad) {
    const std::string good = OneGroup(R"({"tag":1,"srvname":"a"})");
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(good));

    // Empty text: nothing changes, not even the parsed document.
    EXPECT_FALSE(info.LoadServerListFromJSONString(""));
    EXPECT_EQ(info.Srvlist().Count(), 1u);
    EXPECT_EQ(info.ServerList().Count(), 1u);

    // Not JSON: the parsed groups are gone, the servers stay.
    const std::string tooDeep =
        R"({"serverGroup":[{"tag":1,"name":"G"}],"srvRoot":)" + test::NestedArrays(100000) + "}";
    for (const std::string& text :
         {std::string("<html>502</html>"), std::string("{\"serverGroup\":["),
          std::string("{} trailing"), tooDeep}) {
        // Text that is not JSON, is cut off, has trailing content or nests 100 000 arrays deep is
        // refused. Each such failure empties the parsed groups but leaves the servers already
        // listed.
        EXPECT_FALSE(info.LoadServerListFromJSONString(text)) << text.substr(0, 80);
        EXPECT_EQ(info.Srvlist().Count(), 0u) << text.substr(0, 80);
        EXPECT_EQ(info.ServerList().Count(), 1u) << text.substr(0, 80);
    }
}

TEST(ServerListLoad, DigestIsUpperCaseMd5OfTheAnsiText) {
    TServerInfo info;
    info.LoadServerListFromJSONString("");
    // The empty-text load fails, yet FSrvLstMd5 still holds an upper-case hex digest.
    EXPECT_EQ(info.FSrvLstMd5, "D41D8CD98F00B204E9800998ECF8427E");
    info.LoadServerListFromJSONString(R"({"modData":[{"name":"服务器"}]})");
    // The second digest is taken over the text's GBK bytes, not its UTF-8 bytes.
    EXPECT_EQ(info.FSrvLstMd5, "D264C49714ADCDA648618727AB6E86DD"); // over the GBK bytes
}

TEST(ServerItem, StateTextOfEveryState) {
    const std::pair<int32_t, const char*> cases[] = {
        {1, "-新服"}, {2, "-畅通"}, {3, "-爆满"}, {4, "-维护"}, {0, ""}, {5, ""}, {-3, ""}};
    for (auto [state, text] : cases) {
        TServerItem item;
        item.FState = state;
        // GetStateText returns a C string, hence EXPECT_STREQ. Only states 1 to 4 have text.
        EXPECT_STREQ(item.GetStateText(), text) << state;
    }
}

TEST(ServerItem, AssignLeavesTheEntrysOwnState) {
    TServerItem source;
    source.FName = "name";
    source.FEnable = false;
    source.FPort = 7000;
    source.FHost = "host";
    source.FServerName = "server";
    source.FGroupName = "group";
    source.FKey = "key";
    source.FDisplayName = "shown";
    source.FImageIndex = 4;
    source.FActive = false;
    source.Fsrvid = "9";
    source.FState = 2;
    source.FIP = "10.0.0.1";

    TServerItem target;
    target.Fsrvid = "1";
    // Assign copies the name, enable flag, port, host, names, key and image index. It leaves
    // FActive, Fsrvid, FState and FIP alone, so the target keeps srvid "1", stays active, and
    // keeps state 0 and an empty IP.
    target.Assign(source);
    EXPECT_EQ(target.FName, "name");
    EXPECT_FALSE(target.Enable());
    EXPECT_EQ(target.Port(), 7000);
    EXPECT_EQ(target.Host(), "host");
    EXPECT_EQ(target.ServerName(), "server");
    EXPECT_EQ(target.GroupName(), "group");
    EXPECT_EQ(target.Key(), "key");
    EXPECT_EQ(target.DisplayName(), "shown");
    EXPECT_EQ(target.ImageIndex(), 4);
    EXPECT_TRUE(target.FActive);
    EXPECT_EQ(target.Srvid(), "1");
    EXPECT_EQ(target.State(), 0);
    EXPECT_EQ(target.IP(), "");
}

TEST(UpdateItem, AssignCopiesEverything) {
    TUpdateItem source;
    source.FName = "n";
    source.FEnable = false;
    source.FUrl = "http://u";
    source.FCode = "C0DE";
    source.FZip = true;
    source.FFileName = "f.zip";
    source.FPath = "data\\";
    source.FUPKind = TupDownKind::dkAlbum;
    source.FDownType = TutDownType::dtDownIfNeed;
    TUpdateItem target;
    // Unlike TServerItem::Assign, this copies every field set above.
    target.Assign(source);
    EXPECT_EQ(target.FName, "n");
    EXPECT_FALSE(target.Enable());
    EXPECT_EQ(target.Url(), "http://u");
    EXPECT_EQ(target.Code(), "C0DE");
    EXPECT_TRUE(target.Zip());
    EXPECT_EQ(target.FileName(), "f.zip");
    EXPECT_EQ(target.Path(), "data\\");
    EXPECT_EQ(target.DownKind(), TupDownKind::dkAlbum);
    EXPECT_EQ(target.DownType(), TutDownType::dtDownIfNeed);
}

TEST(ServerInfo, CountsUpdateItemsByType) {
    TServerInfo info;
    for (TutDownType type : {TutDownType::dtBackground, TutDownType::dtSystem,
                             TutDownType::dtBackground, TutDownType::dtBackground})
        info.UpdateItems().Add().FDownType = type;
    // FileCount counts all items, and the other counts split them by FDownType: here 1 system, 3
    // background and 0 download-if-needed.
    EXPECT_EQ(info.FileCount(), 4u);
    EXPECT_EQ(info.SysFileCount(), 1u);
    EXPECT_EQ(info.BgFileCount(), 3u);
    EXPECT_EQ(info.DownIfNeedFileCount(), 0u);
}

TEST(ServerInfo, ClearRestoresDisplayDefaultsAndKeepsTheRest) {
    TServerInfo info;
    std::string gameType;
    ASSERT_TRUE(info.LoadServerListFromJSONString(OneGroup(R"({"tag":1})")));
    ASSERT_TRUE(info.LoadModInfoFromJSONString(
        R"({"resVer":"3","modData":[{"noticeURL":"n","homeURL":"h","helpURL":"c"}]})", gameType));
    info.UpdateItems().Add();
    info.FClassicsUI = false;
    info.FFullScreen = true;
    info.FVBlank = false;
    info.FDo3D = false;
    info.FDisplaySize = TDisplaySize::ds800;
    info.FMiniPwd = "p";
    info.FMiniURL = "u";
    info.FEnabledMini = true;
    info.FAssistantKind = 2;
    info.FMaxClient = 1;
    info.SetResFolder("res\\");

    // Every field is moved away from its default first, so each expectation below shows Clear
    // either restoring or keeping that particular field.
    info.Clear();
    EXPECT_EQ(info.ServerList().Count(), 0u);
    EXPECT_EQ(info.FileCount(), 0u);
    EXPECT_EQ(info.LoginURL() + info.PayURL() + info.HomeURL() + info.ContactURL(), "");
    EXPECT_TRUE(info.ClassicsUI());
    EXPECT_FALSE(info.FullScreen());
    EXPECT_TRUE(info.VBlank());
    EXPECT_TRUE(info.Do3D());
    EXPECT_EQ(info.DisplaySize(), TDisplaySize::ds1024);
    EXPECT_EQ(info.MiniPwd() + info.MiniURL(), "");
    EXPECT_FALSE(info.EnabledMini());
    EXPECT_EQ(info.AssistantKind(), 0);
    // Untouched by Clear:
    EXPECT_EQ(info.MaxClient(), 1);
    EXPECT_EQ(info.ResFolder(), "res\\");
    EXPECT_EQ(info.Modinfo().Ver(), "3");
    EXPECT_EQ(info.Srvlist().Count(), 1u);
}

TEST(ServerInfo, ResourceFolderFallsBackToTheDefaultName) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "TarnResource\\"}, {"Res\\", "Res\\"}, {" ", " "}};
    for (auto [value, stored] : cases) {
        TServerInfo info;
        info.SetResFolder(value);
        // Only an empty value falls back to the default name. A single space is stored as given,
        // so no trimming takes place.
        EXPECT_EQ(info.ResFolder(), stored) << value;
    }
}

} // namespace
} // namespace tarn
