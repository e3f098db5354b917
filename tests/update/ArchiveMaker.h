#pragma once

// Writes ZIP archives with whatever names and entry types a test needs, bad ones included.
// Names go into the archive as the bytes given (GBK bytes as a Chinese Windows zipper writes
// them, say); an entry with Utf8Flag carries the ZIP mark that says its name is UTF-8.

#include "support/NameLocale.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarn::test {

struct TZipEntry {
    enum TKind { File, Folder, Symlink, Hardlink };
    TZipEntry(std::string name, std::string content = {}, TKind kind = File, int mode = 0644,
              std::string linkTarget = {})
        : Name(std::move(name)), Content(std::move(content)), Kind(kind), Mode(mode),
          LinkTarget(std::move(linkTarget)) {}

    std::string Name;
    std::string Content;
    TKind Kind;
    int Mode;
    std::string LinkTarget;
    bool Utf8Flag = false;
};

// The same entry with the mark that its name is UTF-8.
inline TZipEntry Utf8Flagged(TZipEntry entry) {
    entry.Utf8Flag = true;
    return entry;
}

inline void WriteZip(const std::string& path, const std::vector<TZipEntry>& entries) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot write " + path);
    for (const TZipEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.Name.c_str());
        archive_entry_set_perm(entry, item.Mode);
        switch (item.Kind) {
        case TZipEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(item.Content.size()));
            break;
        case TZipEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case TZipEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.LinkTarget.c_str());
            break;
        case TZipEntry::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.LinkTarget.c_str());
            break;
        }
        {
            const TNameLocale locale(item.Utf8Flag);
            archive_write_header(writer, entry);
        }
        if (item.Kind == TZipEntry::File)
            archive_write_data(writer, item.Content.data(), item.Content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

} // namespace tarn::test
