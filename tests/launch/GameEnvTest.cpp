// The environment file: its members, its own escaping, where each family keeps it.

#include "launch/GameEnv.h"

#include "config/SealedText.h"
#include "launch/GameFamily.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

TGameEnv SampleEnv() {
    TGameEnv env;
    env.Record.nGMChannel = 12;
    env.Record.nGMNum = -1;
    env.Record.sGameAddress = "http://mods/";
    env.Record.sSignKey = "sign";
    env.Record.sSubject = "subject";
    env.Record.sGameId = "1";
    env.Record.sAgentId = "2";
    env.Record.sPlaceId = "3";
    env.Record.sPromoteId = "4";
    env.Session.account = "玩家\"一号\\";
    env.Session.user_id = "u1";
    env.Session.original_user_id = "o1";
    env.Session.token = "tok";
    env.Session.ext_uid = "ext";
    env.Session.ext_token = "et";
    env.ResolutionText = "800*600";
    env.ServerId = 102;
    return env;
}

TEST(GameEnv, EveryMemberAndItsEscapes) {
    const std::string text = GameEnvText(SampleEnv());
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_NE(text.find(R"("user_name":"玩家\"一号\\")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("modlist":"http://mods/")"), std::string::npos); // slash as itself
    EXPECT_NE(text.find(R"("gm":-1,)"), std::string::npos);

    const auto json = ReadGameEnvText(text);
    ASSERT_TRUE(json);
    const nlohmann::json expected = {{"channel", 12},
                                     {"gm", -1},
                                     {"resolution", "800x600"},
                                     {"serverId", 102},
                                     {"oper_mode", 1},
                                     {"modlist", "http://mods/"},
                                     {"signkey", "sign"},
                                     {"user_name", "玩家\"一号\\"},
                                     {"small_user_name", ""},
                                     {"user_id", "u1"},
                                     {"original_user_id", "o1"},
                                     {"token", "tok"},
                                     {"juhe_small_id", ""},
                                     {"ext_uid", "ext"},
                                     {"juhe_subject", "subject"},
                                     {"juhe_game_id", "1"},
                                     {"juhe_agent_id", "2"},
                                     {"juhe_place_id", "3"},
                                     {"juhe_game_name", "Hello"},
                                     {"modID", ""},
                                     {"subModID", ""},
                                     {"PCPlatform", "1"},
                                     {"place_id", "3"},
                                     {"promote_id", "4"},
                                     {"ext_token", "et"}};
    EXPECT_EQ(nlohmann::json(*json), expected);
}

TEST(GameEnv, ConditionalMembers) {
    TGameEnv env = SampleEnv();
    env.ResolutionText = "";
    env.Session.uid = "uid-wins";
    env.Session.yx_extend = "yx";
    env.Session.account = std::string("a\0b\x01", 4);
    env.Record.sdkAppkey = "key";
    env.Values.Optional = {{"param2", "p2"}, {"baseUrl", ""}, {"unknown", "x"}};
    env.Values.QQGameAppId = "a";
    env.Values.QQGameAppKey = "b";
    env.Values.QQGameOpenId = "c";
    const std::string partialQQ = GameEnvText(env);
    EXPECT_EQ(partialQQ.find("qqgame"), std::string::npos);
    EXPECT_EQ(partialQQ.find("IsTTQQ"), std::string::npos);
    env.Values.QQGameOpenKey = "d";

    const std::string text = GameEnvText(env);
    EXPECT_NE(text.find(R"("user_name":"a\u0000b\u0001")"), std::string::npos) << text;
    EXPECT_EQ(text.find("ext_uid"), text.rfind("ext_uid")); // set twice, written once
    const auto json = ReadGameEnvText(text);
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["resolution"], "1024x768");
    EXPECT_EQ((*json)["ext_uid"], "uid-wins");
    EXPECT_EQ((*json)["user_name"], std::string("a\0b\x01", 4));
    EXPECT_EQ((*json)["yx_extend"], "yx");
    EXPECT_EQ((*json)["sdkAppkey"], "key");
    EXPECT_FALSE(json->contains("sdkAppid"));
    EXPECT_FALSE(json->contains("sdkChannel"));
    EXPECT_EQ((*json)["param2"], "p2");
    EXPECT_FALSE(json->contains("baseUrl"));
    EXPECT_FALSE(json->contains("unknown"));
    for (const char* flag : {"IsTTQQ", "loadCancleClose", "pc_close_secoend_tips"})
        EXPECT_EQ((*json)[flag], 1);
    EXPECT_EQ((*json)["qqgame_openkey"], "d");
}

TEST(GameEnv, FamiliesDecideTheClientAndTheFilePlace) {
    struct TCase {
        std::string GameType, Client, EnvPath;
    } cases[] = {
        {"Morrow", "Velsaro.exe", "/c/Velsaro_Data/StreamingAssets/env.json"},
        {"", "Game.exe", "/c/env.json"},
        {"morrow", "Game.exe", "/c/env.json"}, // only the exact code switches
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(GameFamilyOf(c.GameType).ClientExecutable, c.Client) << c.GameType;
        // Compared as paths: the family's folders are joined with the system's delimiter.
        EXPECT_EQ(Utf8Path(GameEnvPath("/c/", c.GameType)), Utf8Path(c.EnvPath)) << c.GameType;
    }
}

TEST(GameEnv, WritingMakesTheMorrowFoldersAndSealsTheText) {
    test::TTempFolder folder;
    const std::string client = folder.Path().string() + "/";
    const std::string path = GameEnvPath(client, "Morrow");
    ASSERT_TRUE(WriteGameEnv(SampleEnv(), path));
    const auto text = OpenSealedText(test::ReadFile(path));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, GameEnvText(SampleEnv()));

    std::filesystem::create_directory(folder / "locked");
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
    std::string why;
    if (test::FolderPermissionsBindThisProcess()) {
        EXPECT_FALSE(WriteGameEnv(SampleEnv(), folder / "locked/sub/env.json", &why));
        EXPECT_NE(why.find("locked"), std::string::npos) << why;
    }
}

// Reply texts reach the file as they came, control characters and all; any JSON reader must
// still read it, and only its owner may, since it holds the session's tokens.
TEST(GameEnv, TheWrittenFileIsStrictJsonAndPrivate) {
    TGameEnv env = SampleEnv();
    std::string everyControl;
    for (int c = 1; c < 0x20; ++c)
        everyControl += static_cast<char>(c);
    env.Session.account = "line\nbreak\r\t\b\f" + everyControl + "\"\\/玩家";
    env.Session.token = std::string("t\0k\x7f", 4);
    env.Session.small_username = "\x1b[31m";

    test::TTempFolder folder;
    const std::string path = folder / "env.json";
    test::WriteFile(path, "an older file");
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    {
        const test::TOpenCreationMask openMask;
        ASSERT_TRUE(WriteGameEnv(env, path));
    }
    // Files carry no permission bits on Windows: the player's own folder keeps them private.
    if (const std::optional<unsigned> bits = test::PermissionBits(path)) {
        EXPECT_EQ(*bits & 0777, 0600u);
    }

    const auto text = OpenSealedText(test::ReadFile(path));
    ASSERT_TRUE(text);
    EXPECT_EQ(std::find_if(text->begin(), text->end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
              text->end())
        << *text;
    EXPECT_NE(text->find(R"("user_name":"line\nbreak\r\t\b\f\u0001)"), std::string::npos) << *text;
    EXPECT_NE(text->find(R"(\u001f\"\\/玩家")"), std::string::npos) << *text;
    const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(json.is_object()) << *text;
    EXPECT_EQ(json["user_name"], env.Session.account);
    EXPECT_EQ(json["token"], env.Session.token);
    EXPECT_EQ(json["small_user_name"], env.Session.small_username);

    // A new file, under the loosest umask.
    const std::string fresh = folder / "fresh.json";
    {
        const test::TOpenCreationMask openMask;
        EXPECT_TRUE(WriteGameEnv(env, fresh));
    }
    if (const std::optional<unsigned> bits = test::PermissionBits(fresh)) {
        EXPECT_EQ(*bits & 0777, 0600u);
    }
}

TEST(GameEnv, ClientFolderNeedsEveryItemOfItsFamily) {
    test::TTempFolder folder;
    const std::string client = folder.Path().string() + "/";
    EXPECT_FALSE(IsClientFolder(client, ""));
    std::filesystem::create_directory(folder / "mod_launcher");
    std::filesystem::create_directory(folder / "mod_brisk");
    std::filesystem::create_directory(folder / "libcocos2d.dll"); // a folder, not the file
    EXPECT_FALSE(IsClientFolder(client, ""));
    std::filesystem::remove(folder / "libcocos2d.dll");
    test::WriteFile(folder / "libcocos2d.dll", "");
    EXPECT_TRUE(IsClientFolder(client, ""));
    EXPECT_TRUE(IsClientFolder((folder.Path() / "").string(), "")); // the system's delimiter
    EXPECT_FALSE(IsClientFolder(folder.Path().string(), ""));       // no trailing delimiter
    EXPECT_FALSE(IsClientFolder(client, "Morrow"));
    for (const char* sub : {"Velsaro_Data", "MonoBleedingEdge"})
        std::filesystem::create_directory(folder / sub);
    test::WriteFile(folder / "UnityPlayer.dll", "");
    EXPECT_FALSE(IsClientFolder(client, "Morrow"));
    test::WriteFile(folder / "WinPixEventRuntime.dll", "");
    EXPECT_TRUE(IsClientFolder(client, "Morrow"));
}

} // namespace
} // namespace tarn
