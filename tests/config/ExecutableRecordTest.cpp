/*
 * Checks the fixed-size binary record that EncodeExecutableStructure produces from a
 * TExecutableStructure and DecodeExecutableStructure reads back. The tests pin field offsets and
 * byte order, round-trip edge values directly and through EncipherRecordBlock and
 * DecipherRecordBlock, check that encoding refuses text that does not fit and names the field, and
 * check how decoding treats oversized length bytes and short buffers.
 */
#include "config/ExecutableRecord.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Sets every field to an edge value: texts at full capacity, multi-byte Chinese text, an empty
// string, -1, and the largest and smallest 32-bit integers.
TExecutableStructure FullRecord() {
    TExecutableStructure r;
    r.sTitle = std::string(100, 'T');
    r.ServerListURL = "http://127.0.0.1:8080/gsl/auth/mod_list_auth";
    r.ServerListURL2 = std::string(255, '2');
    r.ServerListURL3 = "http://backup.example/3";
    r.sAppName = std::string(20, 'A'); // a text[20] field at its full capacity
    r.sHomePage = "http://home.example/";
    r.sConfigAddress = "配置";
    r.sGameAddress = "游戏地址";
    r.sSignKey = "sign-key";
    r.nGMNum = -1;
    r.nGMChannel = 2147483647;
    r.nSkinSize = 1234;
    // The smallest int32 is built by subtraction because 2147483648 does not fit in an int
    // literal.
    r.nSkinOffset = -2147483647 - 1;
    r.sPlatform = "平台";
    r.sCpGameId = "cp";
    r.sSubject = "subject";
    r.sGameId = "12";
    r.sAgentId = "";
    r.sPlaceId = "place";
    r.sPromoteId = "promote";
    r.sdkAppid = "appid";
    r.sdkAppkey = std::string(255, 'k');
    r.sdkChannel = "中文渠道";
    return r;
}

TEST(ExecutableRecord, FieldsSitAtTheirOffsets) {
    TExecutableStructure record;
    record.sTitle = "AB";
    record.sAppName = "游";
    record.nGMNum = -1;
    record.nSkinOffset = 0x01020304;
    std::string raw = EncodeExecutableStructure(record).value();
    ASSERT_EQ(raw.size(), kExecutableStructureSize);
    // A text field is a length byte followed by its bytes, so "AB" is stored as 2, 'A', 'B' from
    // offset 101.
    EXPECT_EQ(raw.substr(101, 3), "\x02"
                                  "AB");
    EXPECT_EQ(raw.substr(980, 3), "\x02\xD3\xCE"); // GBK bytes of 游
    // -1 is stored in two's complement, so all four bytes are 0xFF.
    EXPECT_EQ(raw.substr(1408, 4), "\xFF\xFF\xFF\xFF");
    // Integers are little-endian: 0x01020304 is stored low byte first, as 04 03 02 01.
    EXPECT_EQ(raw.substr(976, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(raw.substr(0, 101), std::string(101, '\0'));
    EXPECT_EQ(raw[2331], '\0');
}

TEST(ExecutableRecord, RoundTripsFullCapacityChineseAndNegativeValues) {
    const TExecutableStructure record = FullRecord();
    EXPECT_EQ(DecodeExecutableStructure(EncodeExecutableStructure(record).value()), record);
    EXPECT_EQ(DecodeExecutableStructure(DecipherRecordBlock(
                  EncipherRecordBlock(EncodeExecutableStructure(record).value()))),
              record);
}

TEST(ExecutableRecord, RefusesTextsThatDoNotFitAndNamesTheField) {
    struct {
        std::string TExecutableStructure::*Member;
        std::string Text;
        const char* Field;
    } cases[] = {
        {&TExecutableStructure::sAppName, std::string(21, 'a'), "sAppName"},
        // 11 Chinese characters are 22 bytes in the code page.
        {&TExecutableStructure::sGameId, "一二三四五六七八九十百", "sGameId"},
        {&TExecutableStructure::sTitle, "emoji \xF0\x9F\x98\x80", "sTitle"},
        {&TExecutableStructure::sSubject, "bad \xFF utf-8", "sSubject"},
    };
    for (const auto& c : cases) {
        TExecutableStructure record;
        record.*c.Member = c.Text;
        std::string why;
        EXPECT_FALSE(EncodeExecutableStructure(record, &why)) << c.Field;
        // rfind with position 0 only matches at the start, so this checks that the reason begins
        // with the field's name.
        EXPECT_EQ(why.rfind(c.Field, 0), 0u) << why;
    }
}

TEST(ExecutableRecord, LengthBytesBeyondCapacityStayInsideTheField) {
    std::string raw(kExecutableStructureSize, 'x');
    // Decoding clamps the length byte to the field's capacity, so 200 reads only the 20 bytes of
    // 'x' that follow.
    raw[980] = static_cast<char>(200); // sAppName holds at most 20
    raw[1001] = 0;                     // an empty sHomePage
    TExecutableStructure record = DecodeExecutableStructure(raw);
    EXPECT_EQ(record.sAppName, std::string(20, 'x'));
    EXPECT_EQ(record.sHomePage, "");
    // A short buffer reads as if padded with zeros.
    EXPECT_EQ(DecodeExecutableStructure("short").sTitle, "");
}

TEST(ExecutableRecord, EncipheredBlockHasTheAppendedSize) {
    std::string raw = EncodeExecutableStructure(FullRecord()).value();
    EXPECT_EQ(EncipherRecordBlock(raw).size(), kEncipheredRecordSize);
}

} // namespace
} // namespace tarn
