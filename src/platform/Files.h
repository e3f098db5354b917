#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The content of a regular file; nullopt when it is missing, unreadable or not a regular file
// (a folder opens as a stream but fails on the first read).
std::optional<std::string> ReadWholeFile(const std::string& path);

// What a bounded read found.
enum class TBoundedRead { brRead, brMissing, brTooLarge };

// Reads a file from outside that should be small, holding at most limit + 1 of its bytes at any
// time: content is filled only with brRead. A file that is not a regular file or cannot be
// read counts as missing.
TBoundedRead ReadFileWithin(const std::string& path, size_t limit, std::string& content);

// Moves a file that must not be read again out of the way: renamed to path + ".too-large"
// (replacing an older one of that name). The new path, or empty when it could not be renamed.
std::string SetFileAside(const std::string& path);

// Writes through a temporary file in the same folder and renames it over path, so a reader
// never sees half a file and a failed write leaves the old file as it was. The new file gets
// the given mode. On failure returns false and, when why is given, the reason.
bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode,
                         std::string* why = nullptr);

// Copies the file from over to, replacing a file there. false when it could not be copied.
bool CopyFileOver(const std::string& from, const std::string& to);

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
