/*
 * Tests how TServerInfo and TModinfo read a mod-list JSON document: which members fill the module
 * entry and the page addresses, how the game type, integers and customData switches are read, and
 * what stays when members are missing or the text is not a mod list at all. Further tests cover
 * the nesting bound and the upper-case MD5 digest of the text. Several tests load twice into one
 * object to check what the second document overwrites and what it keeps.
 */
#include "serverlist/LargeListInputs.h"
#include "serverlist/ServerInfo.h"

#include <gtest/gtest.h>
#include <string>

namespace tarn {
namespace {

// Has two modData elements and an unknown member; the tests expect the second element and the
// unknown member to leave no trace.
const char kFullDocument[] = R"({
    "resURL": "http://res/", "resVer": "1.2", "refer": "ref",
    "urlsuffix": 5, "currVersion": 6, "reviewVersion": 7,
    "gameType": "Morrow",
    "customData": {"npOpenStatus": 1, "isEncrypt": 1},
    "modData": [{"id": "m1", "name": "模组", "logo": "l", "srvlist": "http://list/",
                 "operid": "o", "winURL": "http://win/", "noticeURL": "http://notice/",
                 "homeURL": "http://home/", "helpURL": "http://help/"},
                {"srvlist": "http://second/"}],
    "unknown": [1, 2]})";

// Login, pay, home and contact addresses in that order; a load derives them from the module
// entry's noticeURL, homeURL, homeURL and helpURL.
std::string PageAddresses(const TServerInfo& info) {
    return info.LoginURL() + " " + info.PayURL() + " " + info.HomeURL() + " " + info.ContactURL();
}

// Joins the entry's nine fields with "|", so an emptied entry reads "||||||||".
std::string ModuleEntry(const TModinfo& mod) {
    const TModDateItem& e = mod.ModeItemAray;
    return e.id + "|" + e.name + "|" + e.logo + "|" + e.srvlist + "|" + e.operid + "|" + e.winURL +
           "|" + e.noticeURL + "|" + e.homeURL + "|" + e.helpURL;
}

TEST(ModList, FullDocumentFillsTheModuleAndThePageAddresses) {
    TServerInfo info;
    std::string gameType;
    ASSERT_TRUE(info.LoadModInfoFromJSONString(kFullDocument, gameType));
    const TModinfo& mod = info.Modinfo();
    EXPECT_EQ(mod.resURL, "http://res/");
    EXPECT_EQ(mod.Ver(), "1.2");
    EXPECT_EQ(mod.refer, "ref");
    EXPECT_EQ(mod.urlsuffix, 5);
    EXPECT_EQ(mod.currVersion, 6);
    EXPECT_EQ(mod.reviewVersion, 7);
    EXPECT_TRUE(mod.FneedNP);
    EXPECT_TRUE(mod.FisEncrypt);
    // Only the first element of "modData" counts.
    EXPECT_EQ(ModuleEntry(mod), "m1|模组|l|http://list/|o|http://win/|http://notice/|"
                                "http://home/|http://help/");
    EXPECT_EQ(mod.ServerLstUrl(), "http://list/");
    EXPECT_EQ(mod.WinUrl(), "http://win/");
    EXPECT_EQ(mod.NoticeUrl(), "http://notice/");
    EXPECT_EQ(mod.HomeUrl(), "http://home/");
    EXPECT_EQ(mod.HelpUrl(), "http://help/");
    EXPECT_EQ(PageAddresses(info), "http://notice/ http://home/ http://home/ http://help/");
    EXPECT_EQ(gameType, "Morrow");
}

TEST(ModList, OnlyAnExactMorrowSetsTheGameType) {
    const struct {
        const char* Document;
        const char* After;
    } cases[] = {
        {R"({"gameType":"Morrow"})", "Morrow"},  {R"({"gameType":"morrow"})", "Legacy"},
        {R"({"gameType":"Morrow "})", "Legacy"}, {R"({"gameType":""})", "Legacy"},
        {R"({"gameType":7})", "Legacy"},         {R"({})", "Legacy"},
    };
    for (const auto& c : cases) {
        std::string gameType = "Legacy";
        TModinfo mod;
        ASSERT_TRUE(mod.InitModinfo(c.Document, gameType)) << c.Document;
        EXPECT_EQ(gameType, c.After) << c.Document;
    }
}

TEST(ModList, MissingMembersOverwriteWithEmptyTextAndZero) {
    TModinfo mod;
    std::string gameType = "Morrow";
    ASSERT_TRUE(mod.InitModinfo(kFullDocument, gameType));
    // A second document without those members sets them to empty text and zero instead of keeping
    // the earlier values.
    ASSERT_TRUE(mod.InitModinfo(R"({"resURL":"only"})", gameType));
    EXPECT_EQ(mod.resURL, "only");
    EXPECT_EQ(mod.resVer + mod.refer, "");
    EXPECT_EQ(mod.urlsuffix + mod.currVersion + mod.reviewVersion, 0);
    EXPECT_EQ(gameType, "Morrow"); // a missing gameType never resets it
}

// 4294967298 is 2^32 + 2, so its low 32 bits give 2; the string "12" is read as the number 12.
TEST(ModList, IntegersKeepTheirLow32Bits) {
    TModinfo mod;
    std::string gameType;
    ASSERT_TRUE(mod.InitModinfo(R"({"urlsuffix":4294967298,"currVersion":-1,"reviewVersion":"12"})",
                                gameType));
    EXPECT_EQ(mod.urlsuffix, 2);
    EXPECT_EQ(mod.currVersion, -1);
    EXPECT_EQ(mod.reviewVersion, 12);
}

// The steps run in order on one TModinfo, each expecting the switches as they stand after it, so a
// step without customData shows which values carry over.
TEST(ModList, CustomDataSwitchesAreStickyWhenItIsAbsent) {
    const struct {
        const char* Document;
        bool NeedNP, IsEncrypt;
    } steps[] = {
        {R"({"customData":{"isEncrypt":1}})", false, true},
        {R"({})", false, true},
        {R"({"customData":null})", false, true},
        {R"({"customData":{"npOpenStatus":1}})", true, false},
        // not an object: it has no members, which read as 0
        {R"({"customData":"isEncrypt"})", false, false},
        {R"({"customData":{"isEncrypt":2}})", false, false},
        // the "= 1" test looks at all 64 bits, although the low 32 are 1
        {R"({"customData":{"isEncrypt":4294967297}})", false, false},
        {R"({"customData":{"isEncrypt":"1","npOpenStatus":true}})", true, true},
        {R"({"customData":{}})", false, false},
    };
    TModinfo mod;
    std::string gameType;
    for (const auto& step : steps) {
        ASSERT_TRUE(mod.InitModinfo(step.Document, gameType)) << step.Document;
        EXPECT_EQ(mod.FneedNP, step.NeedNP) << step.Document;
        EXPECT_EQ(mod.FisEncrypt, step.IsEncrypt) << step.Document;
    }
}

TEST(ModList, ModuleEntryStaysWithoutAUsableModData) {
    for (const char* document :
         {R"({"modData":[]})", R"({})", R"({"modData":{"srvlist":"x"}})", R"({"modData":"x"})"}) {
        TServerInfo info;
        std::string gameType;
        ASSERT_TRUE(info.LoadModInfoFromJSONString(kFullDocument, gameType));
        // The page addresses are set to "stale" so that the check below proves they were derived
        // again.
        info.FLoginURL = info.FPayURL = info.FHomeURL = info.FContactURL = "stale";
        ASSERT_TRUE(info.LoadModInfoFromJSONString(document, gameType)) << document;
        EXPECT_EQ(info.Modinfo().ServerLstUrl(), "http://list/") << document;
        // The page addresses are derived again from the entry that stayed.
        EXPECT_EQ(PageAddresses(info), "http://notice/ http://home/ http://home/ http://help/")
            << document;
    }
}

TEST(ModList, FirstModDataElementThatIsNoObjectEmptiesTheEntry) {
    TModinfo mod;
    std::string gameType;
    ASSERT_TRUE(mod.InitModinfo(kFullDocument, gameType));
    // The entry is emptied even though the second element is an object.
    ASSERT_TRUE(mod.InitModinfo(R"({"modData":[5,{"srvlist":"x"}]})", gameType));
    EXPECT_EQ(ModuleEntry(mod), "||||||||");
}

TEST(ModList, TextsThatAreNoModListChangeNothingButTheDigestAndPages) {
    // An empty text, an HTML page, truncated JSON and a key=value line, none of which loads.
    for (const char* text : {"", "<html>error</html>", "{\"modData\":[", "gameType=Morrow"}) {
        TServerInfo info;
        std::string gameType = "Legacy";
        ASSERT_TRUE(info.LoadModInfoFromJSONString(kFullDocument, gameType));
        // The first load set the game type to "Morrow", so it is set back to show that a failed
        // load leaves it alone.
        gameType = "Legacy";
        info.FLoginURL = "stale";
        EXPECT_FALSE(info.LoadModInfoFromJSONString(text, gameType)) << text;
        EXPECT_EQ(gameType, "Legacy");
        EXPECT_EQ(ModuleEntry(info.Modinfo()), "m1|模组|l|http://list/|o|http://win/|"
                                               "http://notice/|http://home/|http://help/");
        EXPECT_TRUE(info.Modinfo().FisEncrypt);
        // The login address is derived again from the kept entry's noticeURL, replacing "stale".
        EXPECT_EQ(info.LoginURL(), "http://notice/") << text;
    }
}

// The outer object adds a level of its own around the arrays. Depth 61 loads, while 64 and 100 000
// are refused, and then even the earlier resVer member stays empty.
TEST(ModList, NestingDepthIsBounded) {
    // Nesting a real list never reaches is refused as not a mod list, however deep it goes.
    for (const size_t depth : {size_t{61}, size_t{64}, size_t{100000}}) {
        TServerInfo info;
        std::string gameType;
        const bool loads = info.LoadModInfoFromJSONString(
            R"({"resVer":"2","resURL":)" + test::NestedArrays(depth) + "}", gameType);
        EXPECT_EQ(loads, depth < 64) << depth;
        EXPECT_EQ(info.Modinfo().resVer, loads ? "2" : "") << depth;
    }
}

// The digest is taken over the text converted to the ANSI code page, as 32 upper-case hex digits;
// the first case is the well-known MD5 of empty input.
TEST(ModList, DigestIsUpperCaseMd5OfTheTextInTheAnsiCodePage) {
    const struct {
        const char* Text;
        const char* Md5;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        // GBK bytes of the Chinese name, not its UTF-8 bytes
        {R"({"modData":[{"name":"服务器"}]})", "D264C49714ADCDA648618727AB6E86DD"},
        // a character without a GBK form: the UTF-8 bytes are hashed
        {R"({"name":"😀服"})", "1A0BE84EA8AF7EC62FF6C30EA3D02A4E"},
    };
    for (const auto& c : cases) {
        TServerInfo info;
        std::string gameType;
        // The result is ignored, since the expected digest is checked whatever the load returns.
        info.LoadModInfoFromJSONString(c.Text, gameType);
        EXPECT_EQ(info.FModInfoMd5, c.Md5) << c.Text;
    }
}

} // namespace
} // namespace tarn
