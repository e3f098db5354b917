/*
 * Covers the two text layers around a server list. OpenEncipheredServerList turns sealed Base64
 * text back into UTF-8 JSON when the decoded payload carries the sealed-text marker, and leaves
 * other texts unchanged, so a plain list still loads even when the mod info says it is enciphered.
 * The cache stores one list per title as a single Base64 line in the user's private folder. Its
 * tests cover line endings, the size bound, replacement, file permissions and how a title becomes
 * a file name.
 */
#include "config/Base64.h"
#include "config/SealedText.h"
#include "config/TarnSettings.h"
#include "platform/CodePage.h"
#include "platform/UserFolders.h"
#include "serverlist/EncipheredServerList.h"
#include "serverlist/ServerInfo.h"
#include "serverlist/ServerListCache.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

// The non-ASCII names check that text survives conversion to the ANSI code page and back
// unchanged.
const char kChineseList[] =
    R"({"srvRoot":"game.example","serverGroup":[{"tag":1,"name":"电信一区"}],)"
    R"("serverData":[{"tag":1,"srvname":"龙腾四海","mainsrvid":3,"port":7000,"state":2}]})";

// How an operator seals a list: the ANSI bytes of the text, sealed, as Base64.
std::string SealedList(const std::string& utf8) {
    // Sealing works on the ANSI bytes, so opening must convert back to UTF-8 for the result to
    // equal the original text.
    return Base64Encode(SealText(Utf8ToAnsi(utf8).value()));
}

TEST(EncipheredServerList, OpensASealedListIntoUtf8) {
    const std::string opened = OpenEncipheredServerList(SealedList(kChineseList));
    EXPECT_EQ(opened, kChineseList);
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(opened));
    EXPECT_EQ(info.ServerList().Items(0).DisplayName(), "龙腾四海");
    EXPECT_EQ(info.ServerList().Items(0).GroupName(), "电信一区");
    EXPECT_EQ(info.ServerList().Items(0).Host(), "s3-game.example");
}

TEST(EncipheredServerList, BreaksInTheBase64TextDoNotMatter) {
    std::string text = SealedList(kChineseList);
    // Offset 40 falls inside the Base64 text, splitting it across two lines.
    text.insert(40, "\r\n");
    EXPECT_EQ(OpenEncipheredServerList(text + "\n"), kChineseList);
}

TEST(EncipheredServerList, TextsWithoutTheMarkerStayAsTheyAre) {
    const std::string cases[] = {
        kChineseList,               // a plain list: not Base64
        "",                         //
        Base64Encode(kChineseList), // Base64, but no marker
        Base64Encode(std::string(settings::kSealedTextMarker).substr(0, 7)),
        Base64Encode(XXTEAEncrypt("{}", settings::kSealedTextKey)), // no marker
    };
    // A seven-character prefix of the marker, or ciphertext with no marker, does not count as
    // sealed.
    for (const std::string& text : cases)
        EXPECT_EQ(OpenEncipheredServerList(text), text) << text;
}

TEST(EncipheredServerList, MarkerWithoutCiphertextOpensToNothing) {
    const std::string marker = settings::kSealedTextMarker;
    // When the marker is present, a short or empty remainder opens to an empty string rather than
    // the input.
    EXPECT_EQ(OpenEncipheredServerList(Base64Encode(marker + std::string(12, 'z'))), "");
    EXPECT_EQ(OpenEncipheredServerList(Base64Encode(marker)), "");
}

TEST(EncipheredServerList, PlainListLoadsWhenTheModListSaysEnciphered) {
    TServerInfo info;
    std::string gameType;
    ASSERT_TRUE(info.LoadModInfoFromJSONString(R"({"customData":{"isEncrypt":1}})", gameType));
    ASSERT_TRUE(info.Modinfo().FisEncrypt);
    const std::string text = OpenEncipheredServerList(kChineseList);
    EXPECT_EQ(text, kChineseList);
    EXPECT_TRUE(info.LoadServerListFromJSONString(text));
    EXPECT_EQ(info.ServerList().Count(), 1u);
}

TEST(ServerListCache, RoundTripsTextsThroughOneLine) {
    for (const std::string& text : {std::string(kChineseList), std::string("a"),
                                    std::string("line one\r\nline two\n"), std::string()}) {
        const std::string content = EncodeServerListCache(text);
        // The only newline is the final character, which holds for the empty text too.
        ASSERT_EQ(content.find('\n'), content.size() - 1) << text;
        EXPECT_EQ(DecodeServerListCache(content), text) << text;
        // A file whose line ends in "\r\n", or without a final break, reads the same.
        EXPECT_EQ(DecodeServerListCache(content.substr(0, content.size() - 1) + "\r\n"), text);
        EXPECT_EQ(DecodeServerListCache(content.substr(0, content.size() - 1)), text);
    }
}

TEST(ServerListCache, OnlyTheFirstLineCounts) {
    const std::string content = EncodeServerListCache("first") + EncodeServerListCache("second");
    // Decoding stops after the first line, so the second cache line is ignored.
    EXPECT_EQ(DecodeServerListCache(content), "first");
}

// "\nAAAA\n" gives nothing because only its first, empty line is read.
TEST(ServerListCache, UnreadableContentGivesNoText) {
    for (const char* content : {"", "\n", "not base64 at all!\n", "\nAAAA\n"})
        EXPECT_EQ(DecodeServerListCache(content), "") << content;
}

TEST(ServerListCache, AFileOverTheBoundIsSetAsideUnread) {
    test::TTempFolder folder;
    const std::string path = folder / "Title.txt";
    // A good cache line followed by more than the bound allows.
    const std::string content =
        EncodeServerListCache(kChineseList) + std::string(kMaxServerListCacheBytes, 'A');
    // A valid line followed by kMaxServerListCacheBytes more bytes puts the file over the bound.
    // It is renamed with a ".too-large" suffix at its full size and is never decoded.
    test::WriteFile(path, content);
    EXPECT_EQ(LoadServerListCache(path), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path + ".too-large"), content.size());
}

TEST(ServerListCache, FileIsReplacedAndPrivate) {
    test::TTempFolder folder;
    const std::string path = folder / "Title.txt";
    EXPECT_EQ(LoadServerListCache(path), ""); // no file yet

    ASSERT_TRUE(SaveServerListCache(path, "old"));
    // The second save replaces the first rather than appending to it.
    ASSERT_TRUE(SaveServerListCache(path, kChineseList));
    EXPECT_EQ(LoadServerListCache(path), kChineseList);
    // Files carry no permission bits on Windows: the player's own folder keeps them private.
    if (const std::optional<unsigned> bits = test::PermissionBits(path)) {
        // Masking with 0777 keeps only the permission bits, and 0600 means read and write for the
        // owner alone.
        EXPECT_EQ(*bits & 0777, 0600u);
    }
    const std::string content = test::ReadFile(path);
    EXPECT_EQ(content.find('\n'), content.size() - 1);

    test::WriteFile(path, "garbage\n");
    EXPECT_EQ(LoadServerListCache(path), "");
    // Saving into a folder that does not exist fails rather than creating the folder.
    EXPECT_FALSE(SaveServerListCache(folder / "missing/Title.txt", "x"));
}

TEST(ServerListCache, PathIsNamedAfterTheTitleInsideThePrivateFolder) {
    const std::string folder = UserPrivateFolder();
    ASSERT_FALSE(folder.empty());
    // Each '/', '\\' and NUL in a title becomes '_' while dots stay. So "../up" gives ".._up.txt"
    // inside the folder, and an empty title gives ".txt".
    const std::pair<std::string, std::string> cases[] = {
        {"龙腾传奇", "龙腾传奇.txt"},
        {"../up", ".._up.txt"},
        {"a\\b/c", "a_b_c.txt"},
        {std::string("cut\0here", 8), "cut_here.txt"},
        {"", ".txt"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(ServerListCachePath(title), folder + name) << title;
}

} // namespace
} // namespace tarn
