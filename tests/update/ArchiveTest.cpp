#include "update/Archive.h"

#include "ArchiveMaker.h"
#include "support/RarMaker.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TZipEntry;
using test::WriteFile;

TEST(SafeEntryNameTest, KeepsRelativeNamesAndRefusesEscapes) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"a.txt", "a.txt"},
        {"data\\b.dat", "data/b.dat"},
        {"./x/./y.txt", "x/y.txt"},
        {"dir/", "dir"},
        {"a..b/c..", "a..b/c.."},
        {"../evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"..\\evil", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\evil", std::nullopt},
        {"C:\\evil.txt", std::nullopt},
        {"c:evil.txt", std::nullopt},
        {"", std::nullopt},
        {"./", std::nullopt},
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

    // A link planted in the target beforehand is replaced by a real folder, never followed.
    const std::string target = temp / "planted";
    fs::create_directories(target);
    fs::create_directory_symlink(temp.Path(), target + "/trap");
    test::WriteZip(temp / "trap.zip", {{"trap/evil.txt", "pwned"}});
    EXPECT_TRUE(ExtractArchive(temp / "trap.zip", target));
    EXPECT_EQ(ReadFile(sentinel), "original");
    EXPECT_FALSE(fs::is_symlink(target + "/trap"));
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
    struct stat info {};
    ASSERT_EQ(stat((target + "/Game.exe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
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
            const std::string path = *folder + *SafeEntryName(entry.Name);
            if (entry.IsLink) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
            } else if (entry.IsFolder) {
                EXPECT_TRUE(fs::is_directory(path)) << entry.Name;
            } else {
                EXPECT_EQ(static_cast<int64_t>(fs::file_size(path)), entry.Size) << entry.Name;
            }
        }
        if (std::string(c.File) == "rar4_unicode.rar") {
            EXPECT_TRUE(fs::exists(*folder + "abcdefghijklmnopqrsテスト.txt"));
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
