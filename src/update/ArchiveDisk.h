#pragma once

#include <memory>
#include <optional>
#include <string>

struct archive;
struct archive_entry;

namespace tarn {

// What differs per system between reading an archive and writing its entries to the disk.

// For its lifetime the archive reader hands over the names it stores as Unicode in UTF-8,
// whatever locale the process runs under. One per thread at a time.
class TArchiveNameLocale {
public:
    TArchiveNameLocale();
    ~TArchiveNameLocale();
    TArchiveNameLocale(const TArchiveNameLocale&) = delete;
    TArchiveNameLocale& operator=(const TArchiveNameLocale&) = delete;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// The entry's name as the reader hands it over under TArchiveNameLocale: UTF-8 for a name the
// archive stores as Unicode, the stored bytes for one it stores in a code page. Empty when the
// entry has no name the reader could hand over.
std::string StoredEntryName(archive_entry* entry);

// Opens the archive at a UTF-8 path for reading; libarchive's result code.
int OpenArchiveFile(archive* reader, const std::string& path, size_t blockBytes);

// Where the disk writer puts the entry: an absolute UTF-8 path.
void SetEntryDiskPath(archive_entry* entry, const std::string& path);

// The folder, made with any missing parents, as its real path without links and with a
// trailing separator, so that the writer's link check along the path only meets real folders.
// nullopt with the reason when it cannot be made or resolved.
std::optional<std::string> MakeRealFolder(const std::string& folder, std::string& why);

// A new folder only the player may enter; false when it exists already or cannot be made.
bool MakePrivateFolder(const std::string& folder);

} // namespace tarn
