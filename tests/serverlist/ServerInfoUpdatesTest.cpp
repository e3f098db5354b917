/*
 * Checks that loading a server list document also fills TServerInfo's update members: the
 * login-version fields, MaxClient and the update items. Each member is read only when its JSON
 * value has the expected type. Array members that are not objects are skipped, so the four members
 * here give three items. A later load lacking these members leaves the earlier values, while a
 * fresh TServerInfo shows the defaults.
 */
#include "serverlist/ServerInfo.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(ServerInfoUpdatesTest, TheServerListCarriesTheUpdateMembers) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(R"({
        "LoginVerURL": "http://h/l.exe", "LoginVerMD5": "ABC", "LoginVerZip": true,
        "LoginVerKind": 2, "LoginVerFile": "l.exe", "MaxClient": 5,
        "UpdateItems": [
            {"Url": "http://h/a.dll", "Code": "c1", "Zip": false, "FileName": "a.dll",
             "Path": "$bin", "DownKind": 4, "DownType": 1},
            {"Url": "http://h/b.rar", "Zip": true, "FileName": "b.rar", "Enabled": false},
            "not an object",
            {"FileName": "c.dat", "DownType": "system", "Zip": 1, "DownKind": 9}
        ]})"));
    EXPECT_EQ(info.LoginVerURL(), "http://h/l.exe");
    EXPECT_EQ(info.LoginVerMD5(), "ABC");
    EXPECT_TRUE(info.LoginVerZip());
    // The numeric kinds map onto enum members. Here LoginVerKind 2 gives dt360NetDisk, DownKind 4
    // gives dkAlbum and DownType 1 gives dtBackground.
    EXPECT_EQ(info.LoginVerKind(), TupDownKind::dt360NetDisk);
    EXPECT_EQ(info.LoginVerFile(), "l.exe");
    EXPECT_EQ(info.MaxClient(), 5);
    ASSERT_EQ(info.FileCount(), 3u);
    const TUpdateItem& a = info.UpdateItems().Items(0);
    EXPECT_EQ(a.Url(), "http://h/a.dll");
    EXPECT_EQ(a.Code(), "c1");
    EXPECT_EQ(a.Path(), "$bin");
    EXPECT_EQ(a.DownKind(), TupDownKind::dkAlbum);
    EXPECT_EQ(a.DownType(), TutDownType::dtBackground);
    EXPECT_TRUE(a.Enable());
    EXPECT_FALSE(info.UpdateItems().Items(1).Enable());
    EXPECT_TRUE(info.UpdateItems().Items(1).Zip());
    // Values of the wrong type keep the defaults.
    const TUpdateItem& c = info.UpdateItems().Items(2);
    EXPECT_EQ(c.DownType(), TutDownType::dtSystem);
    EXPECT_FALSE(c.Zip());
    EXPECT_EQ(c.DownKind(), TupDownKind::dkHttp);
    // Only item a has DownType 1. Items b and c keep the dtSystem default, so exactly one
    // background file is counted.
    EXPECT_EQ(info.BgFileCount(), 1u);

    // A list without the members leaves them as they are; wrong types are ignored.
    ASSERT_TRUE(info.LoadServerListFromJSONString(R"({"MaxClient": "7", "LoginVerZip": 0})"));
    EXPECT_EQ(info.MaxClient(), 5);
    EXPECT_TRUE(info.LoginVerZip());
    EXPECT_EQ(info.FileCount(), 3u);
    TServerInfo fresh;
    ASSERT_TRUE(fresh.LoadServerListFromJSONString(R"({"serverGroup": []})"));
    // 3 is the MaxClient value before any list sets it.
    EXPECT_EQ(fresh.MaxClient(), 3);
    EXPECT_EQ(fresh.FileCount(), 0u);
}

} // namespace
} // namespace tarn
