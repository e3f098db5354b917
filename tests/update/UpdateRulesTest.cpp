// Version files, target paths, check codes, share pages and album payloads.

#include "support/TestSupport.h"
#include "update/AlbumPayload.h"
#include "update/SharePages.h"
#include "update/UpdateTool.h"
#include "update/VersionCheck.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// The tests expect VersionMember to give the "version" member as text, with a number turned into
// its digits, and an empty string when the text is not JSON or has no such member.
TEST(VersionCheckTest, VersionFilesAreReadForTheirPublishedVersion) {
    EXPECT_EQ(VersionMember(R"({"version":"1.2.3"})"), "1.2.3");
    EXPECT_EQ(VersionMember(R"({"version": 0})"), "0");
    EXPECT_EQ(VersionMember("not json"), "");
    EXPECT_EQ(VersionMember(R"({"v":"1"})"), "");

    // Only a real version file is an answer worth saving.
    EXPECT_EQ(PublishedVersion(R"({"version":"1.2.3"})"), "1.2.3");
    EXPECT_EQ(PublishedVersion(R"({"version": 2})"), "2");
    // Each of these must give no version: a sign-in page, an empty string, a boolean, an array
    // value, a top-level array and empty input.
    for (const char* text : {"<html>sign in</html>", R"({"version":""})", R"({"version":true})",
                             R"({"version":["1"]})", R"(["1.2"])", ""})
        EXPECT_EQ(PublishedVersion(text), std::nullopt) << text;
}

// Home is "/g/" and the resource folder is "res\\". A leading "$" maps into the resource folder,
// so "$data" becomes "/g/res/data/". Backslashes become slashes, doubled separators and "." parts
// drop, and a leading "/" still stays below home. Any ".." that climbs above home gives no target,
// even after "$" or a descent first.
TEST(UpdateToolTest, TargetPathsStayBelowTheLauncherFolder) {
    struct TCase {
        const char* Path;
        std::optional<std::string> Target;
    };
    const TCase cases[] = {
        {"$data", "/g/res/data/"},
        {".\\bin", "/g/bin/"},
        {"", "/g/"},
        {"\\", "/g/"},
        {"a\\\\b", "/g/a/b/"},
        {"sub/dir/", "/g/sub/dir/"},
        {"..\\up", std::nullopt},
        {"a\\..\\..\\x", std::nullopt},
        {"$..\\x", std::nullopt},
        {"/etc", "/g/etc/"},
    };
    for (const TCase& c : cases) {
        TUpdateItem item;
        item.FPath = c.Path;
        item.FFileName = "f.dat";
        THttpUpdateTool tool(item);
        tool.FHomePath = "/g/";
        tool.FResourcePath = "res\\";
        // Every case builds a fresh tool, so no target folder carries over from a previous path.
        EXPECT_EQ(tool.TargetFolder(), c.Target) << c.Path;
        if (c.Target) {
            // The full name is checked only where a target exists, as the target folder followed
            // by the file name.
            EXPECT_EQ(tool.GetFullName(), *c.Target + "f.dat");
        }
    }
    // A plain name is refused when empty, a dot name, or when it holds either separator or a drive
    // colon.
    EXPECT_TRUE(IsPlainFileName("Game.exe"));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "C:x"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

// The local file's MD5 is compared with FCode in either letter case. An empty code asks for no
// update when the file exists, but a missing file needs one whatever the code.
TEST(UpdateToolTest, CheckNeedUpdateComparesTheLocalFileIgnoringCase) {
    test::TTempFolder home;
    test::WriteFile(home / "f.dat", "abc");
    const std::string md5 = "900150983cd24fb0d6963f7d28e17f72"; // of "abc"
    struct TCase {
        const char* Name;
        std::string Code;
        bool Need;
    };
    std::string upper = md5;
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const TCase cases[] = {{"f.dat", md5, false},
                           {"f.dat", upper, false},
                           {"f.dat", "", false},
                           {"f.dat", "00", true},
                           {"missing.dat", "", true}};
    for (const TCase& c : cases) {
        TUpdateItem item;
        item.FFileName = c.Name;
        item.FCode = c.Code;
        THttpUpdateTool tool(item);
        tool.FHomePath = home.Path().string() + "/";
        EXPECT_EQ(tool.CheckNeedUpdate(), c.Need) << c.Name << " " << c.Code;
    }
    TUpdateItem ftp;
    ftp.FUPKind = TupDownKind::dkFtp;
    // The tool made for an FTP item is expected to report failure from DoDownload.
    EXPECT_FALSE(TUpdateTool::CreateTool(ftp)->DoDownload());
}

TEST(SharePagesTest, AddressesComeFromTheirMarkers) {
    // The text after the first start marker is taken up to the next end marker; with no end marker
    // the result is empty.
    EXPECT_EQ(TextBetween("a[x]b[y]", "[", "]"), "x");
    EXPECT_EQ(TextBetween("a[x", "[", "]"), "");
    // The dlink value sits in an escaped JSON string inside a script, so each "\\/" in it must
    // come out as "/".
    EXPECT_EQ(BaiduDownloadAddress(R"(var d = "{\"dlink\":\"http:\\/\\/h\\/f.rar\",\"x\":1}")"),
              "http://h/f.rar");
    // An empty dlink and a page without the marker both give an empty address.
    EXPECT_EQ(BaiduDownloadAddress(R"(x\"dlink\":\"\",)"), "");
    EXPECT_EQ(BaiduDownloadAddress("no marker"), "");
    // Pairs of backslashes go leftmost first; an odd one stays.
    EXPECT_EQ(BaiduDownloadAddress(R"(\"dlink\":\"a\\\b\\\\c")"), R"(a\bc)");
    // A long run of them is one pass, not one pass per pair (minutes on a page of megabytes).
    EXPECT_EQ(BaiduDownloadAddress(R"(\"dlink\":\"h:)" + std::string(2'000'001, '\\') + "\""),
              "h:");

    const T360Share share = Parse360Share("var s = { surl : 'Q7x', nid : '1234', };");
    EXPECT_EQ(share.Surl, "Q7x");
    EXPECT_EQ(share.Nid, "1234");
    EXPECT_EQ(Download360InfoPath(share), "/share/downloadfile?nid=1234&shorturl=Q7x");
    EXPECT_EQ(Download360Address(R"({"data":{"downloadurl":"http:\/\/h\/f.bin"}})"),
              "http://h/f.bin");
    EXPECT_TRUE(Parse360Share("surl : 'x',").Nid.empty());

    EXPECT_EQ(AlbumPictureSign("config = { picSign: 'abc123', x: 1 }"), "abc123");
    EXPECT_EQ(AlbumDetailPath("abc"), "/picture/detail/abc");
    // The detail entries come in name order b, a, c.
    const std::string detail = R"([{"picture_name":"b","img_src_ac":"http:\/\/h\/2"},)"
                               R"({"picture_name":"a","img_src_ac":"http:\/\/h\/1"},)"
                               R"({"picture_name":"c","img_src_ac":"http:\/\/h\/3"}])";
    // The addresses come back sorted by picture_name, so a, b, c gives h/1, h/2, h/3.
    EXPECT_EQ(AlbumPictureAddresses(detail),
              (std::vector<std::string>{"http://h/1", "http://h/2", "http://h/3"}));
    // One picture without img_src_ac empties the whole list instead of being skipped.
    EXPECT_TRUE(AlbumPictureAddresses(detail + R"(,{"picture_name":"d"})").empty());
}

TEST(AlbumPayloadTest, PicturesCarryTheFileInOrder) {
    std::string file;
    // i * 7 alone repeats every 256 bytes; adding i / 256 shifts each block, so a misplaced chunk
    // shows up as a mismatch.
    for (int i = 0; i < 20000; ++i)
        file += static_cast<char>(i * 7 + i / 256);
    const std::vector<std::string> pictures = EncodeAlbumPictures(file, 33, 50);
    // More than one picture proves the order of appending matters to the result.
    ASSERT_GT(pictures.size(), 1u);
    std::string decoded;
    for (const std::string& picture : pictures)
        ASSERT_TRUE(AppendPicturePayload(picture, decoded));
    EXPECT_EQ(decoded, file);

    // A short payload takes only L bytes from the top row and nothing from the rows below.
    std::vector<std::string> small = EncodeAlbumPictures(std::string(50, 'x'), 10, 4);
    ASSERT_EQ(small.size(), 1u);
    std::string picture = small[0];
    // Rows are stored bottom-up: fill the lower rows with bytes that must not be read.
    const size_t stride = 32; // 10 * 3 rounded up to 4
    // 54 is the BMP file header plus info header. Every row but the last stored row, which is the
    // picture's top row, is overwritten from there.
    for (size_t i = 54; i < picture.size() - stride; ++i)
        picture[i] = 'Z';
    // The top row's first byte becomes the payload length, so the reader must stop after 4 bytes
    // of 'x'.
    picture[picture.size() - stride] = 4; // L = 4
    std::string four;
    ASSERT_TRUE(AppendPicturePayload(picture, four));
    EXPECT_EQ(four, "xxxx");

    std::string ignored;
    EXPECT_FALSE(AppendPicturePayload("BMnot a bitmap", ignored));
    // The same picture as before, so only the length differs from one that decoded.
    picture[picture.size() - stride + 1] = 0x7F; // L far beyond the picture
    EXPECT_FALSE(AppendPicturePayload(picture, ignored));
}

} // namespace
} // namespace tarn
