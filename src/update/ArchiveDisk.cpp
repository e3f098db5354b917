#include "update/ArchiveDisk.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <sys/stat.h>

namespace tarn {

// Names stored as Unicode (RAR, flagged ZIP entries) are converted through the thread's locale;
// a UTF-8 locale for the duration of a read lets every such name through, whatever locale the
// process runs under.
struct TArchiveNameLocale::TState {
    locale_t Locale = static_cast<locale_t>(0);
    locale_t Previous = static_cast<locale_t>(0);
};

TArchiveNameLocale::TArchiveNameLocale() : FState(std::make_unique<TState>()) {
    FState->Locale = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (FState->Locale)
        FState->Previous = uselocale(FState->Locale);
}

TArchiveNameLocale::~TArchiveNameLocale() {
    if (FState->Locale) {
        uselocale(FState->Previous);
        freelocale(FState->Locale);
    }
}

// Under the UTF-8 locale a name stored in a code page does not convert to UTF-8, and only its
// stored bytes are there.
std::string StoredEntryName(archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    return name ? name : std::string();
}

int OpenArchiveFile(archive* reader, const std::string& path, size_t blockBytes) {
    return archive_read_open_filename(reader, path.c_str(), blockBytes);
}

void SetEntryDiskPath(archive_entry* entry, const std::string& path) {
    archive_entry_set_pathname(entry, path.c_str());
}

std::optional<std::string> MakeRealFolder(const std::string& folder, std::string& why) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Folders are made one level at a time so that a missing chain is created.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            why = "cannot create " + part;
            return std::nullopt;
        }
        if (at == std::string::npos)
            break;
    }
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        why = "cannot resolve " + folder;
        return std::nullopt;
    }
    std::string real = resolved;
    if (real.back() != '/')
        real += '/';
    return real;
}

bool MakePrivateFolder(const std::string& folder) {
    return mkdir(folder.c_str(), 0700) == 0;
}

} // namespace tarn
