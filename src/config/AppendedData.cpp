/*
 * Locates and reads the data appended to a launcher executable. FindTrailer walks the PE header to
 * the certificate table and scans back from it for the trailer flag, giving the distance D from
 * the trailer's end. LocateAppendedData turns D and the trailer's kit sizes into offsets for the
 * record and both kits. D is kept per path in a process-wide map guarded by a mutex, so later
 * reads of the same file skip the scan.
 */
#include "config/AppendedData.h"

#include "config/Utf8Path.h"
#include "log/LogText.h"

#include <fstream>
#include <map>
#include <mutex>

namespace tarn {
namespace {

// How many one-byte steps FindTrailer takes back from the certificate table before it gives up.
constexpr int kTrailerScanPositions = 100;

// Clears earlier failure flags so the seek works after a short read. A negative offset, or fewer
// than count bytes left, gives nullopt.
std::optional<std::string> ReadAt(std::istream& file, int64_t offset, size_t count) {
    if (offset < 0)
        return std::nullopt;
    file.clear();
    file.seekg(offset);
    std::string bytes(count, '\0');
    if (!file.read(bytes.data(), static_cast<std::streamsize>(count)))
        return std::nullopt;
    return bytes;
}

// Assembles the four bytes from at upward, lowest first: 01 02 00 00 gives 0x0201, which is 513.
uint32_t LittleEndian32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

std::optional<uint32_t> Read32(std::istream& file, int64_t offset) {
    auto bytes = ReadAt(file, offset, 4);
    return bytes ? std::optional(LittleEndian32(*bytes, 0)) : std::nullopt;
}

// Gives 0 when tellg fails and reports -1. It leaves the position at the end, so every reader
// seeks before it reads.
int64_t SizeOf(std::istream& file) {
    file.clear();
    file.seekg(0, std::ios::end);
    auto size = static_cast<int64_t>(file.tellg());
    return size < 0 ? 0 : size;
}

// The 16 trailer bytes hold four little-endian words in the order FileSize, K32, K64, Flag; the
// first and the last are taken as signed.
TTrailer DecodeTrailer(std::string_view bytes) {
    return {static_cast<int32_t>(LittleEndian32(bytes, 0)), LittleEndian32(bytes, 4),
            LittleEndian32(bytes, 8), static_cast<int32_t>(LittleEndian32(bytes, 12))};
}

// D of every executable read so far, so each is scanned once per process.
class TTrailerDistances {
public:
    std::optional<int64_t> Find(const std::string& path) {
        std::lock_guard guard(FLock);
        auto it = FDistances.find(path);
        return it == FDistances.end() ? std::nullopt : std::optional(it->second);
    }
    void Remember(const std::string& path, int64_t d) {
        std::lock_guard guard(FLock);
        FDistances[path] = d;
    }

private:
    std::mutex FLock;
    std::map<std::string, int64_t> FDistances;
};

TTrailerDistances& Distances() {
    static TTrailerDistances distances;
    return distances;
}

// Only a successful layout stores D, so a file that yields no layout is scanned again on the next
// call.
std::optional<TAppendedLayout> LocateInFile(std::ifstream& file, const std::string& path) {
    auto layout = LocateAppendedData(file, Distances().Find(path));
    if (layout)
        Distances().Remember(path, layout->D);
    return layout;
}

std::optional<TExecutableStructure> DecodeFromFile(const std::string& path) {
    std::ifstream file(Utf8Path(path), std::ios::binary);
    if (!file) {
        LogFormat("配置读取失败 %s", path.c_str());
        return std::nullopt;
    }
    auto layout = LocateInFile(file, path);
    auto block = layout ? ReadAt(file, layout->RecordOffset, kEncipheredRecordSize) : std::nullopt;
    if (!block) {
        LogFormat("配置读取失败 %s", path.c_str());
        return std::nullopt;
    }
    return DecodeExecutableStructure(DecipherRecordBlock(*block));
}

std::optional<std::string> ReadRange(const std::string& path, int64_t offset, int64_t size) {
    std::ifstream file(Utf8Path(path), std::ios::binary);
    // Rejects any range that ends past the file, so a kit or skin size taken from the trailer or
    // the record cannot read beyond it.
    if (!file || offset < 0 || size < 0 || offset + size > SizeOf(file))
        return std::nullopt;
    return ReadAt(file, offset, static_cast<size_t>(size));
}

} // namespace

TCertificateTable ReadCertificateTable(std::istream& file) {
    constexpr uint16_t kPe32Magic = 0x10B, kPe32PlusMagic = 0x20B;
    constexpr int64_t kSecurityEntry = 4;
    // The 64 bytes cover the DOS header. Its word at 0x3C, read as signed, gives the PE header
    // offset; a negative value fails the next read.
    auto dosHeader = ReadAt(file, 0, 64);
    if (!dosHeader || dosHeader->compare(0, 2, "MZ") != 0)
        return {};
    int64_t peHeader = static_cast<int32_t>(LittleEndian32(*dosHeader, 0x3C));
    auto signature = ReadAt(file, peHeader, 4);
    if (!signature || *signature != std::string("PE\0\0", 4))
        return {};
    // The optional header follows the 4-byte signature and the 20-byte COFF header. Its magic
    // selects where the directory count lies: 92 bytes in for PE32, 108 for PE32+.
    const int64_t optionalHeader = peHeader + 4 + 20;
    auto magic = ReadAt(file, optionalHeader, 2);
    if (!magic)
        return {};
    uint16_t kind = static_cast<uint16_t>(static_cast<unsigned char>((*magic)[0]) |
                                          static_cast<unsigned char>((*magic)[1]) << 8);
    int64_t directoryCountAt = 0;
    if (kind == kPe32Magic)
        directoryCountAt = optionalHeader + 92;
    else if (kind == kPe32PlusMagic)
        directoryCountAt = optionalHeader + 108;
    else
        return {};
    auto directoryCount = Read32(file, directoryCountAt);
    // The count must exceed 4 so that entry index 4, the certificate table, exists.
    if (!directoryCount || *directoryCount <= kSecurityEntry)
        return {};
    // Each directory entry is 8 bytes. For a PE32 file with its PE header at 0x80, the optional
    // header is at 0x98, the count at 0xF4 and the entry at 0xF4 + 4 + 32 = 0x118.
    const int64_t entryAt = directoryCountAt + 4 + 8 * kSecurityEntry;
    auto entry = ReadAt(file, entryAt, 8);
    if (!entry)
        return {};
    // The entry holds a file offset (not an address) and a size; both read as signed.
    return {static_cast<int32_t>(LittleEndian32(*entry, 0)),
            static_cast<int32_t>(LittleEndian32(*entry, 4)), entryAt};
}

int64_t FindTrailer(std::istream& file) {
    const TCertificateTable table = ReadCertificateTable(file);
    LogFormat("证书偏移 %.8x", static_cast<uint32_t>(table.Offset));
    LogFormat("证书大小 %.8x", static_cast<uint32_t>(table.Size));
    // A file without a certificate table is treated as unsigned, with the trailer ending the file.
    if (table.Offset <= 0 || table.Size <= 0)
        return 0;
    const int64_t fileSize = SizeOf(file);
    LogFormat("原始程序大小 %.8x", static_cast<uint32_t>(fileSize - table.Size));
    // Each step moves the 16-byte window one byte earlier, starting Size + 4 bytes before the end;
    // a failed read is skipped.
    for (int i = 0; i < kTrailerScanPositions; ++i) {
        const int64_t start = fileSize - (table.Size + 4 + i);
        auto bytes = ReadAt(file, start, kTrailerSize);
        if (!bytes)
            continue;
        const int64_t after = start + static_cast<int64_t>(kTrailerSize);
        TTrailer trailer = DecodeTrailer(*bytes);
        LogFormat("I %d  %.8x  FileSize:%.8x  Flag:%.8x", i, static_cast<uint32_t>(after),
                  static_cast<uint32_t>(trailer.FileSize), static_cast<uint32_t>(trailer.Flag));
        // D counts from the trailer's end to the end of the certificate table. With Offset 800,
        // Size 200 and a 1000-byte file, a hit at i = 12 reads from 784 and ends at 800, giving D
        // = 200.
        if (trailer.Flag == kTrailerFlag)
            return table.Offset + table.Size - after;
    }
    // When no flag turns up, 0 sends the caller to look for the trailer at the very end of the
    // file.
    return 0;
}

std::optional<TAppendedLayout> LocateAppendedData(std::istream& file,
                                                  std::optional<int64_t> knownD) {
    TAppendedLayout layout;
    layout.FileSize = SizeOf(file);
    layout.D = knownD ? *knownD : FindTrailer(file);
    auto bytes =
        ReadAt(file, layout.FileSize - layout.D - static_cast<int64_t>(kTrailerSize), kTrailerSize);
    if (!bytes || layout.D < 0)
        return std::nullopt;
    layout.Trailer = DecodeTrailer(*bytes);
    // A file without the flag carries no record; reading on would decode garbage.
    if (layout.Trailer.Flag != kTrailerFlag)
        return std::nullopt;
    // The two sizes are summed in 64 bits so that two large uint32 kit sizes cannot wrap.
    const int64_t kits = int64_t{layout.Trailer.K32} + int64_t{layout.Trailer.K64};
    // The offsets are worked back from the file end: first D, then the trailer, the kits and the
    // record. With FileSize 10000, D 0, K32 300 and K64 500, the record starts at 10000 - 800 - 16
    // - kEncipheredRecordSize.
    layout.RecordOffset = layout.FileSize - layout.D - kits -
                          static_cast<int64_t>(kTrailerSize + kEncipheredRecordSize);
    if (layout.RecordOffset < 0)
        return std::nullopt;
    layout.Kit32Offset = layout.RecordOffset + static_cast<int64_t>(kEncipheredRecordSize);
    layout.Kit64Offset = layout.Kit32Offset + layout.Trailer.K32;
    return layout;
}

bool ReadExeInfo(TExecutableStructure& out, const std::string& exePath) {
    auto record = DecodeFromFile(exePath);
    if (!record)
        return false;
    out = std::move(*record);
    return true;
}

bool LoadExeInfo(TExecutableStructure& out, const std::string& exePath) {
    LogFormat("LoadExeInfo %s", exePath.c_str());
    if (!ReadExeInfo(out, exePath))
        return false;
    LogFormat("sAppName %s", out.sAppName.c_str());
    LogFormat("sHomePage %s", out.sHomePage.c_str());
    LogFormat("sConfigAddress %s", out.sConfigAddress.c_str());
    LogFormat("sGameAddress %s", out.sGameAddress.c_str());
    LogFormat("nGMNum %d", out.nGMNum);
    LogFormat("nGMChannel %d", out.nGMChannel);
    return true;
}

std::optional<std::string> ReadSkinBytes(const std::string& exePath) {
    TExecutableStructure record;
    if (!ReadExeInfo(record, exePath))
        return std::nullopt;
    return ReadRange(exePath, record.nSkinOffset, record.nSkinSize);
}

std::optional<std::string> ReadRepairKit(TKitKind kind, const std::string& exePath) {
    std::ifstream file(Utf8Path(exePath), std::ios::binary);
    auto layout = file ? LocateInFile(file, exePath) : std::nullopt;
    if (!layout)
        return std::nullopt;
    if (kind == TKitKind::kk32)
        return ReadRange(exePath, layout->Kit32Offset, layout->Trailer.K32);
    return ReadRange(exePath, layout->Kit64Offset, layout->Trailer.K64);
}

} // namespace tarn
