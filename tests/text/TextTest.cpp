// The shared text helpers: hexadecimal digits, UTF-8 and the version-text rules.

#include "text/Hex.h"
#include "text/Utf8.h"
#include "text/VersionText.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// BytesFromHex accepts either case. It returns nullopt for an odd length, a non-hex digit or a
// space, and an empty string, not nullopt, for empty input.
TEST(HexText, BytesAndDigitsBothWays) {
    const std::string bytes("\x00\x7f\xab\xff", 4);
    EXPECT_EQ(HexText(bytes), "007fabff");
    EXPECT_EQ(HexText(bytes, THexCase::Upper), "007FABFF");
    EXPECT_EQ(BytesFromHex("007fABff"), bytes);
    EXPECT_EQ(BytesFromHex(""), "");
    for (const char* bad : {"0", "0g", "x0", "007f ab"})
        EXPECT_EQ(BytesFromHex(bad), std::nullopt) << bad;
}

// A % decodes only when two hex digits follow it; otherwise it stays as text. In "%%41" the first
// % is kept and %41 becomes A.
TEST(HexText, PercentEscapesDecodeOnlyWhenWhole) {
    const struct {
        const char* Text;
        const char* Decoded;
    } cases[] = {
        {"a%3Db%3d", "a=b="}, {"100%", "100%"}, {"%4", "%4"},
        {"%zz%41", "%zzA"},   {"%%41", "%A"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentDecoded(c.Text), c.Decoded) << c.Text;
    EXPECT_EQ(PercentEscape(0x0A), "%0A");
    EXPECT_EQ(PercentDecoded(PercentEscape(0xE6)), "\xE6");
}

// The invalid cases cover foreign encodings, truncated sequences, overlong forms, surrogates and
// code points past U+10FFFF.
TEST(Utf8Text, ValidUtf8IsToldApartFromOtherBytes) {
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

TEST(Utf8Text, Utf16Helpers) {
    EXPECT_EQ(Utf8ToUtf16("a服😀"), u"a服😀");
    EXPECT_EQ(Utf16ToUtf8(u"a服😀"), "a服😀");
    // A lone high surrogate becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    // 服 is U+670D, so its little-endian bytes are 0D 67; reading back, the trailing odd byte 01 is
    // dropped.
    EXPECT_EQ(Utf16LeBytes(u"A服"), std::string("A\0\x0D\x67", 4));
    EXPECT_EQ(Utf16FromLeBytes(std::string("A\0\x0D\x67\x01", 5)), u"A服");
}

// Here each byte of a broken sequence gives its own U+FFFD: the cut E6 9C gives two and the
// overlong C0 AF gives two.
TEST(Utf8Text, MalformedBytesEachBecomeOneReplacement) {
    EXPECT_EQ(Utf8ToUtf16("a\xE6\x9C"
                          "b"),
              u"a\uFFFD\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98"), u"\uFFFD\uFFFD\uFFFD");
    // U+10FFFF, the highest valid code point, decodes to the surrogate pair DBFF DFFF.
    EXPECT_EQ(Utf8ToUtf16("\xF4\x8F\xBF\xBF"), std::u16string(u"\xDBFF\xDFFF"));
}

// With 1 + 3 + 4 bytes, a limit inside 服 (2 or 3) falls back to 1, and a limit inside 😀 (5 to 7)
// falls back to 4.
TEST(Utf8Text, CutsNeverSplitACharacter) {
    const std::string text = "a服😀"; // 1 + 3 + 4 bytes
    const struct {
        size_t Max;
        size_t Cut;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {7, 4}, {8, 8}, {100, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8CutLength(text, c.Max), c.Cut) << c.Max;
}

// "10" against "9" shows that parts compare as numbers, not text. An empty local version counts as
// older even against an empty remote. A longer local version with an equal prefix ("1.5.3" against
// "1.5") is not older.
TEST(VersionText, PublishedVersionFirstGreaterRemotePartDecides) {
    struct TCase {
        const char* Local;
        const char* Remote;
        bool Need;
    };
    const TCase cases[] = {
        {"1.9", "1.10", true},  {"2.0", "1.5", true},  {"1.5", "1.5", false},
        {"", "1.0", true},      {"", "", true},        {"1.5.3", "1.5", false},
        {"1.5", "1.5.1", true}, {"1.x", "1.1", true},  {"1..2", "1..2", false},
        {"3", "1.x", false},    {"1.0", "1..1", true}, {"10", "9", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PublishedVersionIsNewer(c.Local, c.Remote), c.Need) << c.Local << " " << c.Remote;
}

// The result is 1, 0 or -1 when the part counts match and -2 when they differ. "2.0" against "1"
// gives -2, so the count check comes before any value.
TEST(VersionText, FileVersionsCompareOnlyWithEqualPartCounts) {
    const struct {
        const char* A;
        const char* B;
        int Result;
    } cases[] = {
        {"1.2.3.4", "1.2.3.4", 0},
        {"1.2.3.5", "1.2.3.4", 1},
        {"1.2.3.4", "1.10.0.0", -1},
        {"1.2.3", "1.2.3.4", -2},
        {"", "", 0},
        {"1.x", "1.0", -1},
        {"1.-2", "1.0", -1},
        {"1..2", "1.0.2", -1},
        {"10.0", "9.9", 1},
        {"2.0", "1", -2},
        {"1.2", "1.2.0", -2},
        {"0.1.0", "", -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareFileVersions(c.A, c.B), c.Result) << c.A << " " << c.B;
}

} // namespace
} // namespace tarn
