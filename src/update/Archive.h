#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// One entry of an archive: its name relative to the archive root in UTF-8 (DecodeEntryName;
// folders separated by '/' or '\\', and always by '\\' in a name stored in a code page, since
// readers swap the two there), whether it is a folder, and its declared size.
struct TArchiveEntry {
    std::string Name;
    bool IsFolder = false;
    bool IsLink = false; // a link or device, which extraction refuses
    int64_t Size = 0;
};

// The name of an entry in UTF-8, from its name as the archive reader hands it over: names that
// are UTF-8 already (marked as such in the archive, or written so without the mark) stay as
// they are; any other name is read in the ANSI code page, as archivers on Chinese Windows write
// them. Runs before any path rule, so that a second byte 0x5C of a double-byte character never
// counts as a folder separator.
std::string DecodeEntryName(std::string_view stored);

// Where an entry of that stored name may be written: the name as a relative path with '/'
// between its parts, "." parts dropped. nullopt for a name that would land outside the target
// folder: absolute, with a drive letter, or with a ".." part ('\\' counts as a separator too),
// or a part made only of dots and blanks, which Windows reads as ".." or as the folder itself;
// also nullopt for a part that names a Windows device ("CON", "nul.txt", "COM1"), where the
// client would write into the device instead of a file.
std::optional<std::string> SafeEntryName(std::string_view stored);

// Per-file progress of an extraction: the entry and how much of it is written, 0..100.
// Returning false stops the extraction.
using TExtractProgress = std::function<bool(const std::string& name, int percent)>;

// Lists every entry of a ZIP or RAR archive (RAR 4 and 5), folders included, in stored order.
// nullopt with the reason when the archive cannot be read to its end.
std::optional<std::vector<TArchiveEntry>> ListArchive(const std::string& archive,
                                                      std::string* why = nullptr);

// Extracts every entry of a ZIP or RAR archive below folder (made when missing), recreating the
// stored folders under their decoded names, replacing existing files and keeping the stored
// permission bits and times. Nothing is written when the disk cannot hold what the entries
// declare (writeError is then ENOSPC); an entry that expands beyond its declared size, and a
// failed or short write, fail the entry and the extraction.
// Entries that are links, devices or whose names leave the folder are refused: they are
// skipped, nothing is written for them, and the answer is false. An error stops the
// extraction and leaves what was written in place. false with the reason on any failure; when a
// file could not be written, writeError receives the system's error number (ENOSPC, EFBIG, ...).
bool ExtractArchive(const std::string& archive, const std::string& folder,
                    const TExtractProgress& progress = {}, std::string* why = nullptr,
                    int* writeError = nullptr);

// ZIP extraction of the client packages and the first-aid kit: every entry is selected (the
// "*.*" mask matches every name), stored folders are recreated, files overwritten, attributes
// kept.
bool UnZipTo(const std::string& archive, const std::string& folder,
             const TExtractProgress& progress = {}, std::string* why = nullptr,
             int* writeError = nullptr);

// A new folder in the system temporary folder named by 32 upper-case hexadecimal digits of a
// fresh random GUID, with a trailing '/'. nullopt when it cannot be made.
std::optional<std::string> MakeGuidFolder();

// 32 upper-case hexadecimal digits of a fresh random GUID (no braces, no dashes).
std::string NewGuidText();

} // namespace tarn
