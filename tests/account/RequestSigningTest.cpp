/*
 * Checks the request-signing helpers. EncodeExtension packs name=value entries into Base64 JSON.
 * SignParameters sorts a list and appends an MD5 "sign" entry. FormBody and TruenameEncode
 * percent-encode text for a form body.
 */
#include "account/RequestSigning.h"

#include "config/Base64.h"
#include "config/TextDigest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

TEST(EncodeExtension, CarriesEveryValueWholeAsAText) {
    EXPECT_EQ(EncodeExtension({}), "");
    // Each entry splits at its first '=', so "x==y" stays whole. Trailing spaces and empty values
    // survive as JSON strings.
    const std::string ext = EncodeExtension(
        {"os=Linux 6 ", "list=a,b", "pair=x==y", "width=1920", "name=\xE4\xB8\xAD", "empty="});
    const std::string json = Base64Decode(ext).value();
    EXPECT_EQ(json.find('\n'), std::string::npos);
    EXPECT_NE(json.find("\xE4\xB8\xAD"), std::string::npos) << "non-ASCII written as itself";
    EXPECT_EQ(nlohmann::json::parse(json), (nlohmann::json{{"os", "Linux 6 "},
                                                           {"list", "a,b"},
                                                           {"pair", "x==y"},
                                                           {"width", "1920"},
                                                           {"name", "\xE4\xB8\xAD"},
                                                           {"empty", ""}}));
}

TEST(SignParameters, SortsCaseInsensitivelyAndSignsLast) {
    TEntryList list = {"subject=s", "ext=QUJD", "Cpgameid=7", "username=\xE4\xB8\xAD"};
    SignParameters(list, "KEY");
    // Cpgameid sorts before ext because case is ignored.
    const TEntryList sorted = {"Cpgameid=7", "ext=QUJD", "subject=s", "username=\xE4\xB8\xAD"};
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(TEntryList(list.begin(), list.end() - 1), sorted);
    // The Chinese name enters the digest as "?", the key directly after the last entry.
    EXPECT_EQ(list.back(), "sign=" + Md5Hex("Cpgameid=7&ext=QUJD&subject=s&username=?KEY"));
}

TEST(FormBody, EncodesNamesAndValuesInListOrder) {
    // Space becomes '+', and *-._ stay as they are. '~', '!', '/' and any '=' inside a value are
    // escaped. An already escaped '%' is escaped again, so every value is treated as raw text.
    const struct {
        TEntryList List;
        const char* Body;
    } cases[] = {
        {{"username=\xE4\xB8\xAD", "sign=ab"}, "username=%E4%B8%AD&sign=ab"},
        {{"os=Linux 6 ", "k=*-._~!/"}, "os=Linux+6+&k=*-._%7E%21%2F"},
        {{"ext=QUJD+/=="}, "ext=QUJD%2B%2F%3D%3D"},
        {{"truename=%E5%BC%A0"}, "truename=%25E5%25BC%25A0"},
        {{"a=b=c", "empty="}, "a=b%3Dc&empty="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormBody(c.List), c.Body);
}

TEST(TruenameEncode, KeepsTheNameFormMarks) {
    const std::string twoChinese = TruenameEncode("\xE5\xBC\xA0\xE4\xB8\x89"); // 张三
    EXPECT_EQ(twoChinese, "%E5%BC%A0%E4%B8%89");
    // Two characters of three UTF-8 bytes each, written at three characters per byte: 6 × 3 = 18.
    EXPECT_EQ(twoChinese.size(), 18u);
    // Unlike FormBody, '!' and the marks $'()@ stay literal, while '~' is still escaped.
    EXPECT_EQ(TruenameEncode("a b!$'()*-.@_~"), "a+b!$'()*-.@_%7E");
}

} // namespace
} // namespace tarn
