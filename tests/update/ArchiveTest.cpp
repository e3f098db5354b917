#include "update/Archive.h"

#include "ArchiveMaker.h"
#include "Rar4Names.h"
#include "SmallDisk.h"
#include "platform/CodePage.h"
#include "support/RarMaker.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TZipEntry;
using test::WriteFile;

// The bytes a Chinese Windows writes for a name.
std::string Gbk(const std::string& utf8) {
    return Utf8ToAnsi(utf8).value();
}

// What lies below folder, as relative UTF-8 names with '/' between folders; folders end in '/'.
std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Utf8Path(folder))) {
        const std::u8string name = fs::relative(entry.path(), Utf8Path(folder)).generic_u8string();
        names.insert(std::string(name.begin(), name.end()) + (entry.is_directory() ? "/" : ""));
    }
    return names;
}

TEST(DecodeEntryNameTest, UnicodeNamesStayAndOthersAreReadInTheAnsiCodePage) {
    ASSERT_EQ(Gbk("淺"), "\x9C\x5C"); // its second byte is a backslash
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"readme.txt", "readme.txt"},
        {"数据/说明.txt", "数据/说明.txt"},
        {Gbk("数据\\说明.txt"), "数据\\说明.txt"},
        {Gbk("淺水.txt"), "淺水.txt"},
        {Gbk("数据/淺"), "数据/淺"},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(DecodeEntryName(stored), expected) << test::ToHex(stored);
    // Decoded first, the name keeps its character whole through the path rules.
    EXPECT_EQ(SafeEntryName(DecodeEntryName(Gbk("数据\\淺水.txt"))), "数据/淺水.txt");
}

// A package zipped on a Chinese Windows next to entries written in UTF-8: every folder and file
// gets its UTF-8 name, a 0x5C second byte splits nothing, and the folder named once in GBK and
// once in UTF-8 with the mark is one folder.
TEST(ArchiveTest, ChineseNamesAreDecodedAtEveryLevel) {
    test::TTempFolder temp;
    const std::string zip = temp / "cn.zip";
    test::WriteZip(zip, {{Gbk("数据/"), "", TZipEntry::Folder, 0755},
                         {Gbk("数据/地图/"), "", TZipEntry::Folder, 0755},
                         {Gbk("数据\\地图\\淺水.txt"), "shallow"},
                         {Gbk("说明.txt"), "readme"},
                         test::Utf8Flagged({"数据/新.txt", "new"}),
                         {"文档/a.txt", "UTF-8 without the mark"}});

    std::string why;
    const auto entries = ListArchive(zip, &why);
    ASSERT_TRUE(entries) << why;
    // Compared with '/' between folders: names stored in the code page list with '\\'.
    std::vector<std::string> names;
    for (const TArchiveEntry& entry : *entries)
        names.push_back(SafeEntryName(entry.Name).value_or("refused"));
    EXPECT_EQ(names, (std::vector<std::string>{"数据", "数据/地图", "数据/地图/淺水.txt",
                                               "说明.txt", "数据/新.txt", "文档/a.txt"}));

    const std::string out = temp / "out";
    ASSERT_TRUE(ExtractArchive(zip, out, {}, &why)) << why;
    EXPECT_EQ(Tree(out), (std::set<std::string>{"数据/", "数据/地图/", "数据/地图/淺水.txt",
                                                "数据/新.txt", "说明.txt", "文档/", "文档/a.txt"}));
    EXPECT_EQ(ReadFile(out + "/数据/地图/淺水.txt"), "shallow");
    EXPECT_EQ(ReadFile(out + "/数据/新.txt"), "new");
}

// RAR 4 entries whose names are stored in the code page, without the Unicode form.
TEST(ArchiveTest, ChineseRarNamesAreDecodedBeforeThePathRules) {
    test::TTempFolder temp;
    const std::string rar = temp / "cn.rar";
    WriteFile(rar, test::RenameRar4Entries(ReadFile(test::FixturePath("rar/rar4_basic.rar")),
                                           {{"test.txt", Gbk("淺水.txt")},
                                            {"testdir\\test.txt", Gbk("数据\\淺.txt")}}));
    const std::string out = temp / "out";
    std::string why;
    EXPECT_FALSE(ExtractArchive(rar, out, {}, &why)); // the fixture's link is refused
    EXPECT_TRUE(fs::is_regular_file(Utf8Path(out + "/淺水.txt"))) << why;
    EXPECT_TRUE(fs::is_regular_file(Utf8Path(out + "/数据/淺.txt")));
    EXPECT_EQ(ReadFile(out + "/淺水.txt"), ReadFile(out + "/数据/淺.txt"));
}
TEST(SafeEntryNameTest, KeepsRelativeNamesAndRefusesEscapes) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"a.txt", "a.txt"},
        {"data\\b.dat", "data/b.dat"},
        {"./x/./y.txt", "x/y.txt"},
        {"dir/", "dir"},
        {"a..b/c..", "a..b/c.."},
        {"a./b /c", "a./b /c"},
        {"../evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"..\\evil", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\evil", std::nullopt},
        {"C:\\evil.txt", std::nullopt},
        {"c:evil.txt", std::nullopt},
        {"\\\\server\\share\\evil.txt", std::nullopt},
        {"//server/share/evil.txt", std::nullopt},
        {"a/.. /evil", std::nullopt},
        {"a\\...\\evil", std::nullopt},
        {". /evil", std::nullopt},
        {"", std::nullopt},
        {"./", std::nullopt},
        {"data/CON", std::nullopt},
        {"nul.txt", std::nullopt},
        {"Aux .dat/a.txt", std::nullopt},
        {"maps/com1.map", std::nullopt},
        {"lpt9", std::nullopt},
        {"console.txt", "console.txt"},
        {"com10.dat", "com10.dat"},
        {"null/a.txt", "null/a.txt"},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(SafeEntryName(stored), expected) << stored;
}

// Every bad entry sits in an archive next to a good one; the sentinel beside the target must
// stay as it was, the good entry must arrive, and the extraction must report the refusal.
TEST(ArchiveTest, EntriesThatWouldLeaveTheTargetAreRefused) {
    test::TTempFolder temp;
    const std::string sentinel = temp / "evil.txt";
    const std::vector<std::vector<TZipEntry>> archives = {
        {{"../evil.txt", "pwned"}},
        {{"a/../../evil.txt", "pwned"}},
        {{"..\\evil.txt", "pwned"}},
        {{sentinel, "pwned"}},
        {{"C:\\evil.txt", "pwned"}},
        {{"C:evil.txt", "pwned"}},
        {{"\\\\127.0.0.1\\c$\\evil.txt", "pwned"}},
        {{"a\\..\\..\\evil.txt", "pwned"}},
        {{"a/.. /../evil.txt", "pwned"}},
        {{"link", "", TZipEntry::Symlink, 0777, ".."}, {"link/evil.txt", "pwned"}},
    };
    for (size_t i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(i);
        WriteFile(sentinel, "original");
        const std::string target = temp / ("target" + std::to_string(i));
        fs::create_directories(target);
        std::vector<TZipEntry> entries = archives[i];
        entries.push_back({"good.txt", "good"});
        const std::string zip = temp / ("slip" + std::to_string(i) + ".zip");
        test::WriteZip(zip, entries);

        std::string why;
        EXPECT_FALSE(ExtractArchive(zip, target, {}, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(ReadFile(sentinel), "original");
        EXPECT_FALSE(fs::exists(temp / "evil.txt.tmp"));
        EXPECT_EQ(ReadFile(target + "/good.txt"), "good");
    }
}

// A link planted in the target beforehand is replaced by a real folder, never followed.
TEST(ArchiveTest, ALinkPlantedInTheTargetIsNotFollowed) {
    test::TTempFolder temp;
    const std::string sentinel = temp / "evil.txt";
    WriteFile(sentinel, "original");
    const std::string target = temp / "planted";
    fs::create_directories(target);
    if (!test::MakeFolderLink(Utf8Text(temp.Path()), target + "/trap"))
        GTEST_SKIP() << "no folder link can be made here (wine makes neither links nor junctions)";
    test::WriteZip(temp / "trap.zip", {{"trap/evil.txt", "pwned"}});
    EXPECT_TRUE(ExtractArchive(temp / "trap.zip", target));
    EXPECT_EQ(ReadFile(sentinel), "original");
    EXPECT_FALSE(test::IsFolderLink(target + "/trap"));
    EXPECT_EQ(ReadFile(target + "/trap/evil.txt"), "pwned");
}

TEST(ArchiveTest, UnZipToRecreatesFoldersOverwritesAndKeepsOtherFilesAndModes) {
    test::TTempFolder temp;
    const std::string target = temp / "client";
    fs::create_directories(target + "/data");
    WriteFile(target + "/data/old.dat", "stays");
    WriteFile(target + "/Game.exe", "old client");
    const std::string zip = temp / "mod_brisk.zip";
    test::WriteZip(zip, {{"Game.exe", "new client", TZipEntry::File, 0755},
                         {"data/", "", TZipEntry::Folder, 0755},
                         {"data/maps/a.map", std::string(100000, 'm')},
                         {"readme", "no dot in this name"}});
    std::vector<std::pair<std::string, int>> progress;
    ASSERT_TRUE(UnZipTo(zip, target, [&](const std::string& name, int percent) {
        progress.emplace_back(name, percent);
        return true;
    }));
    EXPECT_EQ(ReadFile(target + "/Game.exe"), "new client");
    EXPECT_EQ(ReadFile(target + "/data/old.dat"), "stays");
    EXPECT_EQ(ReadFile(target + "/data/maps/a.map"), std::string(100000, 'm'));
    EXPECT_EQ(ReadFile(target + "/readme"), "no dot in this name");
    // Where files carry permission bits, the stored ones.
    if (const std::optional<unsigned> bits = test::PermissionBits(target + "/Game.exe")) {
        EXPECT_EQ(*bits & 0777, 0755u);
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(std::string("readme"), 100));

    // Stopping from the progress hook ends the extraction with false.
    EXPECT_FALSE(UnZipTo(zip, target, [](const std::string&, int) { return false; }));
    // A damaged archive answers false.
    WriteFile(temp / "broken.zip", ReadFile(zip).substr(0, 60));
    EXPECT_FALSE(UnZipTo(temp / "broken.zip", target));
}

// An entry whose bytes fail their check fails the extraction, and what was written of it is
// gone; the entries before it stay.
TEST(ArchiveTest, ADamagedEntryFailsAndIsNotLeftBehind) {
    test::TTempFolder temp;
    std::string data(100000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 2654435761u >> 13);
    test::WriteZip(temp / "package.zip", {{"first.txt", "fine"}, {"data.pak", data}});
    std::string bytes = ReadFile(temp / "package.zip");
    for (size_t at = bytes.size() / 2; at < bytes.size() / 2 + 32; ++at)
        bytes[at] = static_cast<char>(~bytes[at]);
    WriteFile(temp / "package.zip", bytes);

    std::string why;
    EXPECT_FALSE(ExtractArchive(temp / "package.zip", temp / "out", {}, &why));
    EXPECT_NE(why.find("data.pak"), std::string::npos) << why;
    EXPECT_EQ(ReadFile(temp / "out/first.txt"), "fine");
    EXPECT_FALSE(fs::exists(temp / "out/data.pak"));
}

// A write that fails (a file larger than the process may write, a full disk) fails its entry
// and the extraction, names the system's reason and leaves no cut file behind.
TEST(ArchiveTest, AFailedWriteFailsTheEntryAndThePackage) {
    test::TTempFolder temp;
    const std::string data = test::Noise(300000, 1);
    test::WriteZip(temp / "package.zip", {{"first.txt", "fine"}, {"big.pak", data}});

    // Past the file size limit (where the system has one): the write fails with EFBIG instead of
    // ending the process.
    if (test::TFileSizeLimit::Available()) {
        std::string why;
        int error = 0;
        bool done = false;
        {
            const test::TFileSizeLimit limit(64 * 1024);
            done = ExtractArchive(temp / "package.zip", temp / "limited", {}, &why, &error);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(error, EFBIG) << why;
        EXPECT_EQ(ReadFile(temp / "limited/first.txt"), "fine");
        EXPECT_FALSE(fs::exists(temp / "limited/big.pak"));
    }

    // A real disk that another program fills once the extraction has begun.
    const test::TSmallDisk disk(1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    std::string why;
    int error = 0;
    const bool done = ExtractArchive(
        temp / "package.zip", disk / "client",
        [&](const std::string& name, int percent) {
            if (name == "big.pak" && percent == 0)
                disk.FillLeaving("other.dat", 64 * 1024);
            return true;
        },
        &why, &error);
    EXPECT_FALSE(done);
    EXPECT_EQ(error, ENOSPC) << why;
    EXPECT_NE(why.find("big.pak"), std::string::npos) << why;
    EXPECT_EQ(ReadFile(disk / "client/first.txt"), "fine");
    EXPECT_FALSE(fs::exists(disk / "client/big.pak"));
}

// What the archive declares is checked before the first byte is written, and what an entry
// brings beyond its declared size is refused.
TEST(ArchiveTest, AnArchiveLargerThanTheDiskOrThanItDeclaresIsRefused) {
    test::TTempFolder temp;
    const std::string data = test::Noise(300000, 1);
    test::WriteZip(temp / "package.zip", {{"first.txt", "fine"}, {"big.pak", data}});

    // big.pak's local header and its central directory entry (their names follow 30 and 46
    // fixed bytes) declare 1000 bytes instead of 300000.
    std::string lying = ReadFile(temp / "package.zip");
    const size_t local = lying.find("big.pak") - 30;
    const size_t central = lying.rfind("big.pak") - 46;
    ASSERT_EQ(lying.substr(local, 4), "PK\x03\x04");
    ASSERT_EQ(lying.substr(central, 4), "PK\x01\x02");
    lying.replace(local + 22, 4, std::string("\xE8\x03\x00\x00", 4));
    lying.replace(central + 24, 4, std::string("\xE8\x03\x00\x00", 4));
    WriteFile(temp / "lying.zip", lying);
    std::string why;
    EXPECT_FALSE(ExtractArchive(temp / "lying.zip", temp / "out", {}, &why));
    EXPECT_NE(why.find("declared"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(temp / "out/big.pak"));

    const test::TSmallDisk disk(256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    int error = 0;
    EXPECT_FALSE(ExtractArchive(temp / "package.zip", disk / "client", {}, &why, &error));
    EXPECT_EQ(error, ENOSPC) << why;
    EXPECT_EQ(Tree(disk / "client"), std::set<std::string>{});
    // A package replacing files of the same size needs no more room than they take.
    fs::remove_all(disk / "client");
    test::WriteZip(temp / "small.zip", {{"a.pak", test::Noise(150000, 2)}});
    ASSERT_TRUE(ExtractArchive(temp / "small.zip", disk / "client", {}, &why)) << why;
    disk.FillLeaving("other.dat", 16 * 1024);
    EXPECT_TRUE(ExtractArchive(temp / "small.zip", disk / "client", {}, &why)) << why;
}

TEST(ArchiveTest, RarFixturesListAndExtract) {
    struct TCase {
        const char* File;
        std::vector<std::string> Names;
        bool Clean; // false when an entry (a link) is refused
    };
    const std::vector<TCase> cases = {
        {"rar4_basic.rar",
         {"test.txt", "testlink", "testdir/test.txt", "testdir", "testemptydir"},
         false},
        {"rar5_stored.rar", {"helloworld.txt"}, true},
        {"rar5_compressed.rar", {"test.bin"}, true},
        {"rar5_solid.rar",
         {"test.bin", "test1.bin", "test2.bin", "test3.bin", "test4.bin", "test5.bin", "test6.bin"},
         true},
        {"rar4_unicode.rar", {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string rar = test::FixturePath(std::string("rar/") + c.File);
        std::string why;
        const auto entries = ListArchive(rar, &why);
        ASSERT_TRUE(entries) << why;
        ASSERT_FALSE(entries->empty());
        std::vector<std::string> names;
        for (const TArchiveEntry& entry : *entries)
            names.push_back(entry.Name);
        if (!c.Names.empty()) {
            EXPECT_EQ(names, c.Names);
        }

        const std::optional<std::string> folder = MakeGuidFolder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(fs::path(*folder).parent_path().filename().string().size(), 32u);
        EXPECT_EQ(ExtractArchive(rar, *folder, {}, &why), c.Clean) << why;
        for (const TArchiveEntry& entry : *entries) {
            const fs::path path = Utf8Path(*folder + *SafeEntryName(entry.Name));
            if (entry.IsLink) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
            } else if (entry.IsFolder) {
                EXPECT_TRUE(fs::is_directory(path)) << entry.Name;
            } else {
                EXPECT_EQ(static_cast<int64_t>(fs::file_size(path)), entry.Size) << entry.Name;
            }
        }
        if (std::string(c.File) == "rar4_unicode.rar") {
            EXPECT_TRUE(fs::exists(Utf8Path(*folder + "abcdefghijklmnopqrsテスト.txt")));
        }
        if (std::string(c.File) == "rar5_stored.rar") {
            EXPECT_TRUE(ReadFile(*folder + "helloworld.txt").starts_with("hello libarchive"));
        }
        fs::remove_all(*folder);
    }
}

// The test support's RAR writer is what the update tests feed the real reader: it must list and
// extract as a RAR made elsewhere does, folders and Unicode names included.
TEST(ArchiveTest, WrittenRarArchivesListAndExtract) {
    const test::TTempFolder temp;
    const std::string big(70000, 'x');
    test::WriteRar(temp / "made.rar", {{"tarnwick", "launcher"},
                                       {"data", {}, true},
                                       {"data/b.dat", big},
                                       {"数据/说明.txt", "unicode"},
                                       {"empty.txt", ""}});
    std::string why;
    const auto entries = ListArchive(temp / "made.rar", &why);
    ASSERT_TRUE(entries) << why;
    std::vector<std::string> names;
    for (const TArchiveEntry& entry : *entries)
        names.push_back(entry.Name + (entry.IsFolder ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"tarnwick", "data/", "data/b.dat", "数据/说明.txt",
                                               "empty.txt"}));
    ASSERT_TRUE(ExtractArchive(temp / "made.rar", temp / "out", {}, &why)) << why;
    EXPECT_EQ(ReadFile(temp / "out/tarnwick"), "launcher");
    EXPECT_EQ(ReadFile(temp / "out/data/b.dat"), big);
    EXPECT_EQ(ReadFile(temp / "out/数据/说明.txt"), "unicode");
    EXPECT_EQ(ReadFile(temp / "out/empty.txt"), "");
}

} // namespace
} // namespace tarn
