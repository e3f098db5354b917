/*
 * Checks conversion between UTF-8 and the CP936 code page in both directions. Utf8ToAnsi returns a
 * value that tests false for text with no CP936 form and for broken UTF-8, even when the break is
 * mid-text. AnsiToUtf8 always yields text, with undecodable bytes put into the output as shown.
 */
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
    // Each pair must hold in both directions, so the two conversions are exact inverses on these
    // cases.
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

} // namespace
} // namespace tarn
