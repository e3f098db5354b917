#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(CodePage, AnsiIsCp936BothWays) {
    const struct {
        const char* Utf8;
        const char* Ansi;
    } cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"服务器", "\xB7\xFE\xCE\xF1\xC6\xF7"},
        {"游戏登陆器", "\xD3\xCE\xCF\xB7\xB5\xC7\xC2\xBD\xC6\xF7"},
        {"{\"n\":\"服\",\"m\":\"务器\"}", "{\"n\":\"\xB7\xFE\",\"m\":\"\xCE\xF1\xC6\xF7\"}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToAnsi(c.Utf8), c.Ansi);
        EXPECT_EQ(AnsiToUtf8(c.Ansi), c.Utf8);
    }
}

TEST(CodePage, UnrepresentableTextIsRefusedAndGarbageStillDecodes) {
    EXPECT_FALSE(Utf8ToAnsi("smile \xF0\x9F\x98\x80"));
    EXPECT_FALSE(Utf8ToAnsi("broken \xC3"));
    EXPECT_FALSE(Utf8ToAnsi("服 broken \xC3 in the middle"));
    EXPECT_FALSE(Utf8ToAnsi("a stray \x80 trail byte"));
    // A lead byte without its trail byte, then a byte the code page does not define.
    EXPECT_EQ(AnsiToUtf8("a\xB7"), "a\xEF\xBF\xBD");
    EXPECT_EQ(AnsiToUtf8("\xFF"
                         "b"),
              "\xEF\xBF\xBD"
              "b");
}

TEST(CodePage, ValidUtf8IsToldApartFromOtherBytes) {
    const struct {
        const char* Bytes;
        bool Valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"服务器", true},
        {"a😀", true},
        {"\xB7\xFE\xCE\xF1", false}, // GBK
        {"\x9C\x5C", false},         // GBK with a backslash as its second byte
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong '/'
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE6\x95x", false},        // a continuation byte missing
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid) << c.Bytes;
}

TEST(CodePage, Utf16Helpers) {
    EXPECT_EQ(Utf8ToUtf16("a服😀"), u"a服😀");
    EXPECT_EQ(Utf16ToUtf8(u"a服😀"), "a服😀");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf16LeBytes(u"A服"), std::string("A\0\x0D\x67", 4));
    EXPECT_EQ(Utf16FromLeBytes(std::string("A\0\x0D\x67\x01", 5)), u"A服");
}

} // namespace
} // namespace tarn
