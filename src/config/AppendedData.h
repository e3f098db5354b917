#pragma once

#include "config/ExecutableRecord.h"
#include "platform/Executable.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace tarn {

// What an operator appends to the launcher, in file order: the enciphered record, the 32-bit
// and 64-bit repair kits (ZIP, either may be empty) and a 16-byte trailer; a code signature may
// follow. The skin lies wherever the record's nSkinOffset says.

inline constexpr int32_t kTrailerFlag = 99999999;
inline constexpr size_t kTrailerSize = 16;

struct TTrailer {
    int32_t FileSize = 0; // informational only
    uint32_t K32 = 0;
    uint32_t K64 = 0;
    int32_t Flag = 0;
};

// The certificate-table entry of a PE file's data directory, found through the PE header.
// {0, 0} for a file that is not PE or has no such entry.
struct TCertificateTable {
    int64_t Offset = 0;
    int64_t Size = 0;
    int64_t EntryAt = 0; // file offset of the directory entry itself; 0 when there is none
};
TCertificateTable ReadCertificateTable(std::istream& file);

// Distance D between the end of the trailer and the end of the file: 0 for unsigned files;
// for signed ones found by scanning back from the certificate table.
int64_t FindTrailer(std::istream& file);

struct TAppendedLayout {
    int64_t FileSize = 0;
    int64_t D = 0;
    TTrailer Trailer;
    int64_t RecordOffset = 0;
    int64_t Kit32Offset = 0;
    int64_t Kit64Offset = 0;
};

// Locates the appended data, computing D when none is given. nullopt when the file has no
// trailer (its flag is missing) or the sizes it names do not fit in the file.
std::optional<TAppendedLayout> LocateAppendedData(std::istream& file,
                                                  std::optional<int64_t> knownD = std::nullopt);

// Decodes the record of an executable (by default the running one) into out. LoadExeInfo also
// logs the main fields. On failure out is left as it was and false is returned; the launcher
// then ends without a message. D is computed once per file for the life of the process.
bool LoadExeInfo(TExecutableStructure& out, const std::string& exePath = RunningExecutablePath());

bool ReadExeInfo(TExecutableStructure& out, const std::string& exePath = RunningExecutablePath());

// The skin bytes as stored (still enciphered and compressed); empty when the record names none,
// nullopt when the record cannot be read or the range lies outside the file.
std::optional<std::string> ReadSkinBytes(const std::string& exePath = RunningExecutablePath());

enum class TKitKind { kk32, kk64 };
// A repair kit's ZIP bytes; empty when the launcher carries none.
std::optional<std::string> ReadRepairKit(TKitKind kind,
                                         const std::string& exePath = RunningExecutablePath());

} // namespace tarn
