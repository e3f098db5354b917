#include "update/ArchiveDisk.h"

#include "config/Utf8Path.h"
#include "platform/WideText.h"

#include <windows.h>

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>

namespace tarn {

// The reader converts Unicode names through the wide-character API here, whatever the locale.
struct TArchiveNameLocale::TState {};

TArchiveNameLocale::TArchiveNameLocale() = default;

TArchiveNameLocale::~TArchiveNameLocale() = default;

// The launcher leaves the C runtime in the "C" locale, under which the reader keeps a name
// stored in a code page as its bytes (the narrow form; its UTF-8 form would take each byte for
// a Latin-1 character). A name stored as Unicode has no narrow form in that locale once it holds
// a character beyond U+00FF, and no UTF-8 form either: it is read in its wide form. A Unicode
// name made only of characters up to U+00FF comes as Latin-1 bytes, which are then read in the
// ANSI code page; the packages' names are ASCII or Chinese.
std::string StoredEntryName(archive_entry* entry) {
    if (const char* bytes = archive_entry_pathname(entry))
        return bytes;
    const wchar_t* wide = archive_entry_pathname_w(entry);
    return wide ? Utf8FromWide(wide) : std::string();
}

// The narrow entry points take the ANSI code page; the wide ones keep every name.
int OpenArchiveFile(archive* reader, const std::string& path, size_t blockBytes) {
    return archive_read_open_filename_w(reader, WideFromUtf8(path).c_str(), blockBytes);
}

void SetEntryDiskPath(archive_entry* entry, const std::string& path) {
    archive_entry_copy_pathname_w(entry, WideFromUtf8(path).c_str());
}

std::optional<std::string> MakeRealFolder(const std::string& folder, std::string& why) {
    std::error_code error;
    const std::filesystem::path path = Utf8Path(folder);
    std::filesystem::create_directories(path, error);
    if (error) {
        why = "cannot create " + folder + " (" + error.message() + ")";
        return std::nullopt;
    }
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) {
        why = "cannot resolve " + folder + " (" + error.message() + ")";
        return std::nullopt;
    }
    std::string text = Utf8Text(real);
    if (text.back() != '\\' && text.back() != '/')
        text += '\\';
    return text;
}

// The new folder inherits the permissions of the user's temporary folder, which only the user
// and the system may enter.
bool MakePrivateFolder(const std::string& folder) {
    return CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr) != 0;
}

} // namespace tarn
