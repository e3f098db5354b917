// Update items of every kind against a real tarn-opsim: plain HTTP, both share pages, an album
// and a RAR archive, with the check code and path rules that keep bad items out.

#include "config/TextDigest.h"
#include "opsim/OpsimProcess.h"
#include "support/RarMaker.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"
#include "update/AlbumPayload.h"
#include "update/UpdateTool.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Each test serves files from FSite through a tarn-opsim; items built with Add point at that host
// and install under FHome.
class UpdateManagerTest : public ::testing::Test {
protected:
    // Every served file is written before the host starts, since served pages are read at start;
    // tests that need other pages replace FOpsim.
    UpdateManagerTest() {
        WriteFile(FSite / "tool.dll", "new tool library");
        WriteFile(FSite / "share.dll", "from a share page");
        WriteFile(FSite / "disk.dll", "from the 360 disk");
        // 300000 bytes, more than twice kDropAt, so the broken transfer stops partway and leaves
        // bytes to resume.
        FLarge = test::Noise(300000, 7);
        WriteFile(FSite / "large.dll", FLarge);
        std::string albumFile;
        // 5000 bytes cycling through the values 0 to 250, compared byte for byte with the
        // installed album.dat.
        for (int i = 0; i < 5000; ++i)
            albumFile += static_cast<char>(i % 251);
        FAlbumFile = albumFile;
        // Pages that share and album items read before their download; each key is a request path,
        // each value the file served for it.
        nlohmann::json files = {
            {"/baidu/s/1", {{"file", FSite / "baidu.html"}}},
            {"/360/s/1", {{"file", FSite / "360.html"}}},
            {"/share/downloadfile", {{"file", FSite / "360.json"}}},
            {"/album/1", {{"file", FSite / "album.html"}}},
            {"/picture/detail/SIGN1", {{"file", FSite / "detail.json"}}},
        };
        // The dkBAIDUNetDisk page hides the link to /files/share.dll in escaped JSON inside a
        // script.
        WriteFile(
            FSite / "baidu.html",
            R"(<script>var x = "{\"dlink\":\"{http}\\/files\\/share.dll\",\"n\":1}";</script>)");
        // For dt360NetDisk the page gives surl and nid, and /share/downloadfile answers with JSON
        // whose downloadurl leads to disk.dll.
        WriteFile(FSite / "360.html", "var conf = { surl : 'Ab3', nid : '77', };");
        WriteFile(FSite / "360.json", R"({"data":{"downloadurl":"{http}\/files\/disk.dll"}})");
        // The album page's picSign leads to the detail list at /picture/detail/SIGN1.
        WriteFile(FSite / "album.html", "init({ picSign: 'SIGN1', title: 'x' })");
        std::string detail = "[";
        const std::vector<std::string> pictures = EncodeAlbumPictures(albumFile, 20, 30);
        for (size_t i = 0; i < pictures.size(); ++i) {
            // Names sort in payload order although they are listed backwards.
            const size_t at = pictures.size() - 1 - i;
            const std::string name = "p" + std::to_string(100 + at);
            WriteFile(FSite / (name + ".bmp"), pictures[at]);
            files["/pic/" + name] = {{"file", FSite / (name + ".bmp")}};
            // Each detail entry gives a picture's name and the /pic/ path it is fetched from.
            detail +=
                R"({"picture_name":")" + name + R"(","img_src_ac":"{http}\/pic\/)" + name + "\"},";
        }
        detail += "]";
        WriteFile(FSite / "detail.json", detail);
        // Files fetched by items; large.dll is served with dropAfter kDropAt, and the two RAR
        // fixtures come from the test data.
        nlohmann::json downloads = {
            {"/files/tool.dll", {{"file", FSite / "tool.dll"}}},
            {"/files/share.dll", {{"file", FSite / "share.dll"}}},
            {"/files/disk.dll", {{"file", FSite / "disk.dll"}}},
            {"/files/pack.rar", {{"file", test::FixturePath("rar/rar4_basic.rar")}}},
            {"/files/stored.rar", {{"file", test::FixturePath("rar/rar5_stored.rar")}}},
            {"/files/large.dll", {{"file", FSite / "large.dll"}, {"dropAfter", kDropAt}}},
        };
        FOpsim = std::make_unique<test::TOpsimProcess>(
            nlohmann::json{{"files", files}, {"downloads", downloads}});
        // Set only once FOpsim exists, since Origin() reads its port.
        F360Url.emplace("TARN_360_URL", Origin());
        FAlbumUrl.emplace("TARN_ALBUM_URL", Origin());
    }

    // Item URLs are built from this, so they follow whichever host FOpsim holds when Add runs.
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(FOpsim->HttpPort()); }

    // Returns the added item so a test can set fields Add leaves alone, such as FDownType and
    // FEnable; an empty code means no check code.
    TUpdateItem& Add(const std::string& path, const std::string& name, TupDownKind kind,
                     const std::string& folder, const std::string& code = {}, bool zip = false) {
        TUpdateItem& item = FInfo.FUpdateItems.Add();
        item.FUrl = Origin() + path;
        item.FFileName = name;
        item.FUPKind = kind;
        item.FPath = folder;
        item.FCode = code;
        item.FZip = zip;
        return item;
    }

    test::TTempFolder FSite;
    test::TTempFolder FHome;
    std::string FAlbumFile;
    std::string FLarge;
    // The byte count after which large.dll's transfer breaks; the resumed pass must report
    // positions past it.
    static constexpr int64_t kDropAt = 120000;
    std::unique_ptr<test::TOpsimProcess> FOpsim;
    // The update hosts point at tarn-opsim for the test's lifetime.
    std::optional<test::TScopedEnvironment> F360Url;
    std::optional<test::TScopedEnvironment> FAlbumUrl;
    TServerInfo FInfo;
};

TEST_F(UpdateManagerTest, EachKindInstallsItsFileAndBadItemsInstallNothing) {
    // The $plugins folder below resolves under this, so share.dll installs to res/plugins.
    FInfo.SetResFolder("res\\");
    Add("/files/tool.dll", "tool.dll", TupDownKind::dkHttp, "bin",
        "D6B8C6AC6BB2D1F4F4C1A6AE1D6F87C0");                            // not the file's MD5
    Add("/files/tool.dll", "tool2.dll", TupDownKind::dkHttp, ".\\bin"); // no code
    Add("/baidu/s/1", "share.dll", TupDownKind::dkBAIDUNetDisk, "$plugins");
    // An empty folder installs at the top of home.
    Add("/360/s/1", "disk.dll", TupDownKind::dt360NetDisk, "");
    Add("/album/1", "album.dat", TupDownKind::dkAlbum, "data");
    Add("/files/stored.rar", "helloworld.txt", TupDownKind::dkHttp, "docs", {}, true);
    // Climbs out of home; it must install nothing outside it.
    Add("/files/tool.dll", "escape.dll", TupDownKind::dkHttp, "..\\..\\outside");
    // A dkFtp item with an HTTP URL; it is expected to fail.
    Add("/files/tool.dll", "ftp.dll", TupDownKind::dkFtp, "");
    // DownloadBy(dtSystem) leaves background items alone.
    Add("/files/tool.dll", "other.dll", TupDownKind::dkHttp, "").FDownType =
        TutDownType::dtBackground;
    Add("/files/tool.dll", "off.dll", TupDownKind::dkHttp, "").FEnable = false;
    // Not served, so the fetch fails.
    Add("/missing", "gone.dll", TupDownKind::dkHttp, "");

    TUpdateManager manager(FInfo);
    manager.FHomePath = FHome.Path().string();
    std::vector<std::string> printed;
    int begins = 0, ends = 0;
    manager.FOnPrint = [&](const TUpdateItem&, const std::string& text) {
        printed.push_back(text);
    };
    manager.FOnFileBegin = [&] { ++begins; };
    manager.FOnFileEnd = [&] { ++ends; };
    manager.DownloadBy(TutDownType::dtSystem);

    // Install paths are checked with '/' as the separator.
    const std::string home = FHome.Path().string() + "/";
    EXPECT_FALSE(fs::exists(home + "bin/tool.dll")); // check code differs: not installed
    EXPECT_EQ(ReadFile(home + "bin/tool2.dll"), "new tool library");
    EXPECT_EQ(ReadFile(home + "res/plugins/share.dll"), "from a share page");
    EXPECT_EQ(ReadFile(home + "disk.dll"), "from the 360 disk");
    EXPECT_EQ(ReadFile(home + "data/album.dat"), FAlbumFile);
    EXPECT_TRUE(ReadFile(home + "docs/helloworld.txt").starts_with("hello libarchive"));
    // From home, ..\..\outside resolves to an outside folder beside home's parent, which must not
    // exist.
    EXPECT_FALSE(fs::exists(FHome.Path().parent_path().parent_path() / "outside"));
    EXPECT_FALSE(fs::exists(home + "other.dll"));
    EXPECT_FALSE(fs::exists(home + "off.dll"));
    // 11 items less the background and the disabled one: 9 begin and end, failures included.
    EXPECT_EQ(begins, 9);
    EXPECT_EQ(ends, 9);
    const auto said = [&](const std::string& text) {
        return std::find(printed.begin(), printed.end(), text) != printed.end();
    };
    // 更新失败 marks a failed item, 更新完成 a finished one.
    EXPECT_TRUE(said("更新失败：tool.dll"));
    EXPECT_TRUE(said("更新完成：tool2.dll"));
    EXPECT_TRUE(said("更新完成：album.dat"));
    EXPECT_TRUE(said("更新失败：ftp.dll"));
    EXPECT_TRUE(said("更新失败：gone.dll"));

    // Run again: what is installed and carries no code is left alone.
    printed.clear();
    manager.DownloadBy(TutDownType::dtSystem);
    // 正在更新 is printed only for an item being fetched: tool2.dll, installed without a code, is
    // left, while tool.dll, never installed, is fetched again.
    EXPECT_FALSE(said("正在更新：tool2.dll"));
    EXPECT_TRUE(said("正在更新：tool.dll"));
}

// A transfer that breaks off keeps its bytes beside the target, and the next pass continues
// them rather than starting over; the check code is still that of the whole file.
TEST_F(UpdateManagerTest, ABrokenTransferIsContinuedByTheNextPass) {
    // The code is the whole file's MD5, so the resumed file must match all 300000 bytes.
    Add("/files/large.dll", "large.dll", TupDownKind::dkHttp, "bin", Md5Hex(FLarge));
    TUpdateManager manager(FInfo);
    manager.FHomePath = FHome.Path().string();
    std::vector<std::string> printed;
    std::vector<int64_t> positions;
    manager.FOnPrint = [&](const TUpdateItem&, const std::string& text) {
        printed.push_back(text);
    };
    manager.FOnProgress = [&](const TUpdateItem&, int64_t, int64_t position) {
        positions.push_back(position);
    };
    const std::string installed = FHome.Path().string() + "/bin/large.dll";

    // The first pass breaks at kDropAt and installs nothing.
    manager.DownloadBy(TutDownType::dtSystem);
    EXPECT_EQ(printed.back(), "更新失败：large.dll");
    EXPECT_FALSE(fs::exists(installed));

    printed.clear();
    positions.clear();
    manager.DownloadBy(TutDownType::dtSystem);
    EXPECT_EQ(printed.back(), "更新完成：large.dll");
    ASSERT_FALSE(positions.empty());
    // A resumed pass first reports a position past the kept bytes; a fresh one would start near 0.
    EXPECT_GT(positions.front(), kDropAt); // the first bytes came from the broken transfer
    EXPECT_EQ(ReadFile(installed), FLarge);
    // The fetched file took its place; nothing of the transfers is left in the launcher's folder.
    for (const auto& entry : fs::directory_iterator(FHome.Path()))
        EXPECT_EQ(entry.path().filename(), "bin") << "left behind";
}

TEST_F(UpdateManagerTest, ShareAndAlbumPagesWithoutTheirMarkersFailTheItem) {
    // Pages lacking the link and picSign markers.
    WriteFile(FSite / "baidu.html", "nothing here");
    WriteFile(FSite / "album.html", "no sign");
    // The pages are read at start, so a second host serves the broken ones.
    FOpsim = std::make_unique<test::TOpsimProcess>(
        nlohmann::json{{"files",
                        {{"/baidu/s/1", {{"file", FSite / "baidu.html"}}},
                         {"/album/1", {{"file", FSite / "album.html"}}}}}});
    Add("/baidu/s/1", "share.dll", TupDownKind::dkBAIDUNetDisk, "");
    Add("/album/1", "album.dat", TupDownKind::dkAlbum, "");
    TUpdateManager manager(FInfo);
    manager.FHomePath = FHome.Path().string();
    std::vector<std::string> printed;
    manager.FOnPrint = [&](const TUpdateItem&, const std::string& text) {
        printed.push_back(text);
    };
    manager.DownloadBy(TutDownType::dtSystem);
    // The share item prints its own download failure before the general one; the album item fails
    // without that line.
    EXPECT_EQ(printed, (std::vector<std::string>{"正在检查：share.dll", "正在更新：share.dll",
                                                 "share.dll下载失败", "更新失败：share.dll",
                                                 "正在检查：album.dat", "正在更新：album.dat",
                                                 "更新失败：album.dat"}));
    // A failed item leaves nothing in home, not even its folder.
    EXPECT_TRUE(fs::is_empty(FHome.Path()));
}

// An archive item's code is the MD5 of its entry FFileName, the installed file the need check
// compares: checked before anything is installed, it installs once and is not fetched again.
TEST_F(UpdateManagerTest, ArchiveItemsAreCheckedByTheFileTheyInstall) {
    // pack.rar carries tool.dll and a nested file; bare.rar has no tool.dll.
    test::WriteRar(FSite / "pack.rar", {{"tool.dll", "packed tool"}, {"sub/extra.txt", "extra"}});
    test::WriteRar(FSite / "bare.rar", {{"other.dll", "other"}});
    FOpsim = std::make_unique<test::TOpsimProcess>(
        nlohmann::json{{"downloads",
                        {{"/files/pack.rar", {{"file", FSite / "pack.rar"}}},
                         {"/files/bare.rar", {{"file", FSite / "bare.rar"}}}}}});
    // A loose copy of the entry's content gives the code the good item expects.
    const std::string dll = FSite / "tool.dll";
    WriteFile(dll, "packed tool");
    std::string code = FileMd5Hex(dll);
    // Lowered to lowercase hex; the own item keeps FileMd5Hex's case.
    for (char& c : code)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Add("/files/pack.rar", "tool.dll", TupDownKind::dkHttp, "good", code, true);
    // Carries the archive's own MD5, which no installed file matches, so it fails and installs
    // nothing.
    Add("/files/pack.rar", "tool.dll", TupDownKind::dkHttp, "own", FileMd5Hex(FSite / "pack.rar"),
        true);
    // No code, and the archive holds no tool.dll: it fails.
    Add("/files/bare.rar", "tool.dll", TupDownKind::dkHttp, "bare", {}, true);

    TUpdateManager manager(FInfo);
    manager.FHomePath = FHome.Path().string();
    std::vector<std::string> printed;
    manager.FOnPrint = [&](const TUpdateItem& item, const std::string& text) {
        printed.push_back(item.FPath + " " + text);
    };
    manager.DownloadBy(TutDownType::dtSystem);
    const std::string home = FHome.Path().string() + "/";
    EXPECT_EQ(ReadFile(home + "good/tool.dll"), "packed tool");
    // Each entry installs under the item's folder, nested folders included.
    EXPECT_EQ(ReadFile(home + "good/sub/extra.txt"), "extra");
    EXPECT_FALSE(fs::exists(home + "own"));
    EXPECT_FALSE(fs::exists(home + "bare"));
    const auto said = [&](const std::string& text) {
        return std::find(printed.begin(), printed.end(), text) != printed.end();
    };
    EXPECT_TRUE(said("good 更新完成：tool.dll"));
    EXPECT_TRUE(said("own 更新失败：tool.dll"));
    EXPECT_TRUE(said("bare 更新失败：tool.dll"));

    printed.clear();
    // good's tool.dll now matches its code, so it is not fetched; own is fetched again.
    manager.DownloadBy(TutDownType::dtSystem);
    EXPECT_FALSE(said("good 正在更新：tool.dll"));
    EXPECT_TRUE(said("own 正在更新：tool.dll"));
}

} // namespace
} // namespace tarn
