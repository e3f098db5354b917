#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes through a temporary file in the same folder and renames it over path, so a reader
// never sees half a file and a failed write leaves the old file as it was. The new file gets
// the given mode. On failure returns false and, when why is given, the reason.
bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode,
                         std::string* why = nullptr);

// Adds the execute bits wherever the file is readable (a client unpacked from an archive may
// have lost them); true when the file is executable by its owner afterwards.
bool MakeExecutable(const std::string& path);

// The system's error number of a failed write says the disk (or the space the player may use)
// is full.
bool IsDiskFullError(int error);

// Bytes that the player may still write on the filesystem that holds path (or, for a path not
// made yet, its nearest existing folder); nullopt when the system cannot say.
std::optional<int64_t> FreeDiskBytes(const std::string& path);

} // namespace tarn
