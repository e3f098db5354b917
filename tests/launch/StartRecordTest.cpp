// The start record's byte layout and its enciphered command-line form.

#include "launch/StartRecord.h"

#include "config/BlowfishCodec.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

unsigned char At(const std::string& bytes, size_t offset) {
    return static_cast<unsigned char>(bytes[offset]);
}

int32_t Int32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(At(bytes, offset + i)) << (8 * i);
    return static_cast<int32_t>(value);
}

TEST(StartRecord, FieldsSitAtTheirOffsets) {
    TGameStartParams params;
    params.ServerName = std::string(40, 'N');
    params.ServerAddress = "127.0.0.1";
    params.ServerKey = "";
    params.ResFolder = "res";
    params.Port = 17002;
    params.FullScreen = true;
    params.VerticalSync = false;
    params.Acceleration3D = true;
    params.MiniClient = 1;
    params.Width = 800;
    params.Height = -1;
    params.ClassicInterface = true;
    params.ClientType = 7;
    params.AutoClientType = 1;
    params.AssistantKind = 3;
    const std::string bytes = PackGameStartParams(params);
    ASSERT_EQ(bytes.size(), 764u);

    EXPECT_EQ(At(bytes, 0), 30);
    EXPECT_EQ(bytes.substr(1, 30), std::string(30, 'N'));
    EXPECT_EQ(At(bytes, 31), 9);
    EXPECT_EQ(bytes.substr(32, 9), "127.0.0.1");
    EXPECT_EQ(At(bytes, 62), 0);
    EXPECT_EQ(At(bytes, 196), 0x01);
    EXPECT_EQ(At(bytes, 197), 0x42);
    EXPECT_EQ(At(bytes, 297), 4);
    EXPECT_EQ(bytes.substr(298, 4), "res\\");
    EXPECT_EQ(Int32At(bytes, 348), 17002);
    EXPECT_EQ(At(bytes, 352), 1);
    EXPECT_EQ(At(bytes, 353), 0);
    EXPECT_EQ(At(bytes, 354), 1);
    EXPECT_EQ(At(bytes, 355), 1);
    EXPECT_EQ(Int32At(bytes, 356), 800);
    EXPECT_EQ(Int32At(bytes, 360), -1);
    EXPECT_EQ(At(bytes, 364), 1);
    EXPECT_EQ(At(bytes, 372), 7);
    EXPECT_EQ(At(bytes, 374), 1);
    EXPECT_EQ(At(bytes, 375), 9);
    EXPECT_EQ(At(bytes, 376), 0);
    EXPECT_EQ(At(bytes, 632), 3);
    EXPECT_EQ(At(bytes, 634), 0);

    // Every byte the layout leaves reserved stays zero.
    const std::vector<std::pair<size_t, size_t>> reserved = {{163, 196}, {198, 297}, {365, 372},
                                                             {373, 374}, {377, 632}, {633, 764}};
    for (auto [from, to] : reserved)
        for (size_t i = from; i < to; ++i)
            ASSERT_EQ(At(bytes, i), 0) << "offset " << i;
}

TEST(StartRecord, TextsAreCutToWholeCharactersOfTheCodePage) {
    struct TCase {
        std::string ResFolder;
        std::string Stored;
    } cases[] = {
        {"", "\\"},                                   // empty: just the backslash
        {"data\\", "data\\"},                         // already ends with one
        {std::string(60, 'r'), std::string(50, 'r')}, // cut after the backslash is added
        {"资源" + std::string(47, 'x'), "资源" + std::string(46, 'x')}, // 4 bytes in GBK
    };
    for (const TCase& c : cases) {
        TGameStartParams params;
        params.ResFolder = c.ResFolder;
        auto back = UnpackGameStartParams(PackGameStartParams(params));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ResFolder, c.Stored) << c.ResFolder;
    }
    TGameStartParams params;
    params.ServerName = "青龙" + std::string(27, 'a'); // 4 + 27 = 31 bytes: the last 'a' goes
    EXPECT_EQ(UnpackGameStartParams(PackGameStartParams(params))->ServerName,
              "青龙" + std::string(26, 'a'));
}

TEST(StartRecord, TheArgumentRoundTripsAndRefusesWhatIsNotARecord) {
    TGameStartParams params;
    params.ServerName = "白虎";
    params.ServerAddress = "10.0.0.2";
    params.ServerKey = "key";
    params.ResFolder = "TarnResource\\";
    params.Port = 7000;
    const std::string argument = EncodeStartArgument(params);
    EXPECT_EQ(argument.size(), (764u + 8u + 2u) / 3u * 4u);
    EXPECT_EQ(DecodeStartArgument(argument), params);

    EXPECT_FALSE(DecodeStartArgument("not base64!"));
    EXPECT_FALSE(DecodeStartArgument(EncryptStartRecord(std::string(100, 'x')))); // too short
    EXPECT_FALSE(DecodeStartArgument(
        BlowfishEncryptMemory(PackGameStartParams(params), u"another password")));
}

} // namespace
} // namespace tarn
