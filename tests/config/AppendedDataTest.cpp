/*
 * Builds launcher images in the packer's layout and checks the readers of the appended data.
 * LocateAppendedData and FindTrailer find the 16-byte trailer at the file's end, or just before a
 * signature's certificate table. ReadExeInfo and LoadExeInfo read and decipher the record block,
 * and the skin and kits are cut out by their recorded sizes. Sizes in the trailer and record drive
 * every offset, so the readers checked here refuse any size that points outside the file and leave
 * the caller's record as it was.
 */
#include "config/AppendedData.h"

#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tarn {
namespace {

using test::FixturePath;
using test::TTempFolder;

// Least significant byte first: 0x1234 becomes 34 12 00 00.
std::string LittleEndian32(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

// Four little-endian 32-bit fields, 16 bytes in all: base size, 32-bit kit size, 64-bit kit size,
// then the flag.
std::string Trailer(uint32_t fileSize, uint32_t k32, uint32_t k64, uint32_t flag = kTrailerFlag) {
    return LittleEndian32(fileSize) + LittleEndian32(k32) + LittleEndian32(k64) +
           LittleEndian32(flag);
}

// A launcher as the packer lays it out: base, skin, record, kits, trailer.
std::string Branded(const std::string& base, TExecutableStructure record, const std::string& skin,
                    const std::string& kit32, const std::string& kit64) {
    // The record names the skin's place, which is right after the base.
    record.nSkinOffset = static_cast<int32_t>(base.size());
    record.nSkinSize = static_cast<int32_t>(skin.size());
    return base + skin + EncipherRecordBlock(EncodeExecutableStructure(record).value()) + kit32 +
           kit64 + Trailer(static_cast<uint32_t>(base.size()), kit32.size(), kit64.size());
}

TExecutableStructure SampleRecord() {
    TExecutableStructure record;
    record.sTitle = "测试登录器";
    record.sAppName = "tarnwick";
    record.nGMChannel = -1;
    return record;
}

TEST(AppendedData, UnsignedLauncherWithoutKits) {
    TTempFolder folder;
    const std::string base(5000, 'B');
    const std::string path = folder / "launcher";
    test::WriteFile(path, Branded(base, SampleRecord(), "SKIN", "", ""));

    TExecutableStructure record;
    ASSERT_TRUE(LoadExeInfo(record, path));
    EXPECT_EQ(record.sTitle, "测试登录器");
    EXPECT_EQ(record.nGMChannel, -1);
    EXPECT_EQ(record.nSkinOffset, 5000);
    EXPECT_EQ(ReadSkinBytes(path), "SKIN");
    // A kit size of zero reads as an empty kit, not as a failure.
    EXPECT_EQ(ReadRepairKit(TKitKind::kk32, path), "");

    std::ifstream file(path, std::ios::binary);
    auto layout = LocateAppendedData(file);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->D, 0);
    // The record block ends where the 16-byte trailer begins, so its offset is the file size less
    // 16 and less the block's 2348 bytes.
    EXPECT_EQ(layout->RecordOffset, layout->FileSize - 16 - 2348);
}

TEST(AppendedData, KitsOf1000And2000BytesPutTheRecordBeforeThem) {
    TTempFolder folder;
    const std::string path = folder / "launcher";
    const std::string kit32(1000, '3'), kit64(2000, '6');
    test::WriteFile(path, Branded(std::string(300, 'B'), SampleRecord(), "", kit32, kit64));

    std::ifstream file(path, std::ios::binary);
    auto layout = LocateAppendedData(file);
    ASSERT_TRUE(layout);
    // The kits, 1000 + 2000 bytes, sit between the record and the trailer, so the record ends 16 +
    // 3000 = 3016 bytes before the end of the file.
    EXPECT_EQ(layout->RecordOffset + 2348, layout->FileSize - 3016);
    EXPECT_EQ(ReadRepairKit(TKitKind::kk32, path), kit32);
    EXPECT_EQ(ReadRepairKit(TKitKind::kk64, path), kit64);
    TExecutableStructure record;
    ASSERT_TRUE(ReadExeInfo(record, path));
    EXPECT_EQ(record.sAppName, "tarnwick");
}

TEST(AppendedData, CertificateTableIsFoundThroughThePeHeader) {
    std::ifstream signedFile(FixturePath("pe/plain_appended_signed.exe"), std::ios::binary);
    TCertificateTable table = ReadCertificateTable(signedFile);
    EXPECT_EQ(table.Offset, 17216);
    EXPECT_EQ(table.Size, 1464);

    std::ifstream plain(FixturePath("pe/plain.exe"), std::ios::binary);
    EXPECT_EQ(ReadCertificateTable(plain).Size, 0);

    // Synthetic headers: PE32 with its header at 0x100 (entry at 408), PE32+, not PE, cut short.
    auto header = [](uint32_t peAt, uint16_t magic, size_t cutAt = 0) {
        std::string image(1024, '\0');
        image.replace(0, 2, "MZ");
        image.replace(0x3C, 4, LittleEndian32(peAt));
        image.replace(peAt, 4, std::string("PE\0\0", 4));
        image[peAt + 24] = static_cast<char>(magic & 0xFF);
        image[peAt + 25] = static_cast<char>(magic >> 8);
        const size_t directories = peAt + 24 + (magic == 0x20B ? 112 : 96);
        image.replace(directories - 4, 4, LittleEndian32(16));
        image.replace(directories + 32, 8, LittleEndian32(0x1234) + LittleEndian32(0x56));
        return cutAt ? image.substr(0, cutAt) : image;
    };
    // An unknown magic, a header cut at 200 bytes, a non-PE image and an empty one all read as no
    // table. For a header at 0x80 the directories start at 248, so the cut at 200 removes them.
    const struct {
        std::string Image;
        int64_t Offset, Size;
    } cases[] = {
        {header(0x100, 0x10B), 0x1234, 0x56},
        {header(0x80, 0x20B), 0x1234, 0x56},
        {header(0x80, 0x999), 0, 0},
        {header(0x80, 0x10B, 200), 0, 0},
        {"\x7F"
         "ELF and nothing else",
         0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.Image);
        TCertificateTable found = ReadCertificateTable(in);
        EXPECT_EQ(found.Offset, c.Offset);
        EXPECT_EQ(found.Size, c.Size);
    }
}

TEST(AppendedData, SignedFileTrailerIsFoundBeforeTheSignature) {
    // 4 alignment bytes and a 1464-byte certificate table follow the trailer: found at i = 16.
    std::ifstream file(FixturePath("pe/plain_appended_signed.exe"), std::ios::binary);
    EXPECT_EQ(FindTrailer(file), 4 + 1464);
    auto layout = LocateAppendedData(file);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->Trailer.FileSize, 12345);
    EXPECT_EQ(layout->RecordOffset, 14848);
}

TEST(AppendedData, DamagedFilesFailWithoutTouchingTheRecord) {
    TTempFolder folder;
    const std::string good = Branded(std::string(100, 'B'), SampleRecord(), "", "", "");
    std::string noFlag = good;
    // Overwrites the last field, the flag.
    noFlag.replace(noFlag.size() - 4, 4, LittleEndian32(12345678));
    std::string hugeKit = good;
    // The field 12 bytes from the end is the 32-bit kit size; this value exceeds the whole file.
    hugeKit.replace(hugeKit.size() - 12, 4, LittleEndian32(0xFFFFFF00));
    // The last case keeps the last 2000 bytes of a 2464-byte file (100 base + 2348 record + 16
    // trailer), so the trailer survives but the record is cut.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"only a trailer", Trailer(0, 0, 0)},
        {"no flag", noFlag},
        {"kit larger than the file", hugeKit},
        {"record cut short", good.substr(good.size() - 2000)},
    };
    for (const auto& [name, content] : cases) {
        const std::string path = folder / name;
        test::WriteFile(path, content);
        TExecutableStructure record;
        record.sTitle = "untouched";
        EXPECT_FALSE(ReadExeInfo(record, path)) << name;
        EXPECT_EQ(record.sTitle, "untouched") << name;
        EXPECT_FALSE(ReadSkinBytes(path)) << name;
    }
    TExecutableStructure record;
    // A missing file fails the same way as a damaged one.
    EXPECT_FALSE(ReadExeInfo(record, folder / "does not exist"));
}

TEST(AppendedData, SkinRangeOutsideTheFileIsRefused) {
    TTempFolder folder;
    TExecutableStructure record = SampleRecord();
    // Offset 90 lies inside the 100-byte base, but 2^30 bytes run far past the end of the file.
    record.nSkinOffset = 90;
    record.nSkinSize = 1 << 30;
    const std::string path = folder / "launcher";
    test::WriteFile(path, std::string(100, 'B') +
                              EncipherRecordBlock(EncodeExecutableStructure(record).value()) +
                              Trailer(100, 0, 0));
    EXPECT_FALSE(ReadSkinBytes(path));
}

} // namespace
} // namespace tarn
