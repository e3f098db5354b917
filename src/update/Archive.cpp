#include "update/Archive.h"

#include "config/Utf8Path.h"
#include "log/LogText.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"
#include "text/Hex.h"
#include "text/Utf8.h"
#include "update/ArchiveDisk.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <openssl/rand.h>

namespace tarn {
namespace {

using TReader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using TWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

constexpr size_t kBlockBytes = 256 * 1024;

void SetWhy(std::string* why, const std::string& text) {
    if (why)
        *why = text;
}

std::string ArchiveError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "unknown archive error";
}

// A failure of the disk writer, with the system's reason, which tells a full disk apart.
std::string WriteFailure(archive* writer, const std::string& name, int* writeError) {
    const int error = archive_errno(writer);
    if (writeError)
        *writeError = error;
    std::string text = name + ": " + ArchiveError(writer);
    if (error > 0)
        text += std::string(" (") + std::strerror(error) + ")";
    return text;
}

// Only the formats updates arrive in, so that other parsers never see outside input.
TReader OpenReader(const std::string& path, std::string* why) {
    TReader reader(archive_read_new(), &archive_read_free);
    if (!reader) {
        SetWhy(why, "out of memory");
        return TReader(nullptr, &archive_read_free);
    }
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    if (OpenArchiveFile(reader.get(), path, kBlockBytes) != ARCHIVE_OK) {
        SetWhy(why, path + ": " + ArchiveError(reader.get()));
        return TReader(nullptr, &archive_read_free);
    }
    return reader;
}

// The entry's name in UTF-8, decoded once before any path rule sees it. The reader hands over
// flagged ZIP names, RAR Unicode names and RAR 5 names as UTF-8 (a flagged name that is not
// UTF-8 comes without a name, and is refused), and every other name as its stored bytes, except
// that the RAR 4 reader (and on Windows the ZIP reader, for a name of a DOS archiver without any
// '/') has turned each backslash byte of such a name into '/'. In a double-byte code page that
// byte may be the second half of a character (0x5C in the GBK "\x9C\x5C"), so the backslashes
// are put back before decoding; SafeEntryName takes them as separators wherever they still stand
// alone. 0x2F never ends a double-byte character, so a '/' the archive stored itself only turns
// into the other separator.
std::string EntryName(archive_entry* entry) {
    std::string stored = StoredEntryName(entry);
    if (!IsValidUtf8(stored))
        std::replace(stored.begin(), stored.end(), '/', '\\');
    return DecodeEntryName(stored);
}

// A regular file or a folder; links, devices, FIFOs and sockets are refused.
bool IsPlainEntry(archive_entry* entry) {
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
        return false;
    const auto type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR;
}

// Whether the disk holds what the entries declare, less what the files they replace hold now;
// checked before anything is written, so that a package too large for the disk leaves the
// client as it was.
bool EnoughSpace(const std::vector<TArchiveEntry>& entries, const std::string& target,
                 std::string* why, int* writeError) {
    int64_t need = 0;
    for (const TArchiveEntry& entry : entries) {
        const std::optional<std::string> name = SafeEntryName(entry.Name);
        if (entry.IsFolder || entry.IsLink || !name)
            continue;
        std::error_code error;
        const auto existing =
            static_cast<int64_t>(std::filesystem::file_size(Utf8Path(target + *name), error));
        const int64_t more = std::max<int64_t>(0, entry.Size - (error ? 0 : existing));
        need = more > INT64_MAX - need ? INT64_MAX : need + more;
    }
    const std::optional<int64_t> free = FreeDiskBytes(target);
    if (!free || need <= *free)
        return true;
    if (writeError)
        *writeError = ENOSPC;
    SetWhy(why, std::to_string(need) + " bytes needed to unpack, " + std::to_string(*free) +
                    " free on the disk");
    return false;
}

bool CopyData(archive* reader, archive* writer, const std::string& name, int64_t size,
              const TExtractProgress& progress, std::string* why, int* writeError) {
    const void* block = nullptr;
    size_t length = 0;
    la_int64_t offset = 0;
    int64_t written = 0;
    if (progress && !progress(name, 0)) {
        SetWhy(why, "stopped");
        return false;
    }
    for (;;) {
        const int read = archive_read_data_block(reader, &block, &length, &offset);
        if (read == ARCHIVE_EOF)
            break;
        // A warning here is a damaged entry (a bad CRC): its bytes are not the stored ones.
        if (read != ARCHIVE_OK) {
            SetWhy(why, name + ": " + ArchiveError(reader));
            return false;
        }
        // Checked here, so that a package cannot fill the disk past what it declared.
        if (size >= 0 && offset + static_cast<int64_t>(length) > size) {
            SetWhy(why, name + ": expands beyond its declared " + std::to_string(size) + " bytes");
            return false;
        }
        // The disk writer reports a failed or short write (a full disk) as a warning: any
        // answer but all bytes written fails the entry.
        const la_ssize_t wrote = archive_write_data_block(writer, block, length, offset);
        if (wrote != ARCHIVE_OK && wrote != static_cast<la_ssize_t>(length)) {
            SetWhy(why, WriteFailure(writer, name, writeError));
            return false;
        }
        written = offset + static_cast<int64_t>(length);
        const int percent =
            size > 0 ? static_cast<int>(std::min<int64_t>(written * 100 / size, 100)) : 100;
        if (progress && !progress(name, percent)) {
            SetWhy(why, "stopped");
            return false;
        }
    }
    if (progress && !progress(name, 100)) {
        SetWhy(why, "stopped");
        return false;
    }
    return true;
}

// Windows opens a device, not a file, for these names in any folder and with any extension
// ("nul.txt", "com1.dat"), blanks before the extension included.
bool NamesWindowsDevice(std::string_view part) {
    std::string_view stem = part.substr(0, part.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    std::string upper;
    for (char c : stem)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$")
        return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

} // namespace

std::optional<std::string> SafeEntryName(std::string_view stored) {
    std::string name(stored);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return std::nullopt;
    std::string safe;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        // Windows drops the dots and blanks that end a name, so a part of nothing else (other
        // than ".") names the folder's parent, or the folder itself, there.
        if (part.find_first_not_of(". ") == std::string_view::npos && !part.empty() && part != ".")
            return std::nullopt;
        if (NamesWindowsDevice(part))
            return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!safe.empty())
                safe += '/';
            safe += part;
        }
        start = end + 1;
    }
    if (safe.empty())
        return std::nullopt;
    return safe;
}

std::string DecodeEntryName(std::string_view stored) {
    return IsValidUtf8(stored) ? std::string(stored) : AnsiToUtf8(stored);
}

std::optional<std::vector<TArchiveEntry>> ListArchive(const std::string& path, std::string* why) {
    const TArchiveNameLocale utf8Names;
    TReader reader = OpenReader(path, why);
    if (!reader)
        return std::nullopt;
    std::vector<TArchiveEntry> entries;
    archive_entry* entry = nullptr;
    for (;;) {
        const int result = archive_read_next_header(reader.get(), &entry);
        if (result == ARCHIVE_EOF)
            return entries;
        if (result < ARCHIVE_WARN) {
            SetWhy(why, path + ": " + ArchiveError(reader.get()));
            return std::nullopt;
        }
        entries.push_back({EntryName(entry), archive_entry_filetype(entry) == AE_IFDIR,
                           !IsPlainEntry(entry), archive_entry_size(entry)});
    }
}

bool ExtractArchive(const std::string& path, const std::string& folder,
                    const TExtractProgress& progress, std::string* why, int* writeError) {
    std::string folderWhy;
    const std::optional<std::string> target = MakeRealFolder(folder, folderWhy);
    if (!target) {
        SetWhy(why, folderWhy);
        return false;
    }
    const std::optional<std::vector<TArchiveEntry>> entries = ListArchive(path, why);
    if (!entries || !EnoughSpace(*entries, *target, why, writeError))
        return false;
    const TArchiveNameLocale utf8Names;
    TReader reader = OpenReader(path, why);
    if (!reader)
        return false;
    TWriter writer(archive_write_disk_new(), &archive_write_free);
    // Names are checked here first; the writer refuses ".." parts and paths through symbolic
    // links as a second line. Absolute paths are what this code hands it, so that flag stays
    // off: every path below starts with the resolved target.
    archive_write_disk_set_options(
        writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_UNLINK |
                          ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    bool refused = false;
    archive_entry* entry = nullptr;
    for (;;) {
        const int result = archive_read_next_header(reader.get(), &entry);
        if (result == ARCHIVE_EOF)
            break;
        if (result < ARCHIVE_WARN) {
            SetWhy(why, path + ": " + ArchiveError(reader.get()));
            return false;
        }
        const std::string stored = EntryName(entry);
        const std::optional<std::string> name = SafeEntryName(stored);
        if (!name || !IsPlainEntry(entry)) {
            LogFormat("archive %s: refused entry %s", path.c_str(), stored.c_str());
            refused = true;
            continue;
        }
        SetEntryDiskPath(entry, *target + *name);
        // Permission bits as stored, but never set-id bits, and always readable and writable
        // by the player so that a later update can replace the file.
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        archive_entry_set_perm(entry,
                               (archive_entry_perm(entry) & 0777) | (isFolder ? 0700 : 0600));
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            SetWhy(why, WriteFailure(writer.get(), stored, writeError));
            return false;
        }
        const int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        // What was written of a file that failed is not the entry; nobody may take it for the
        // file.
        const auto dropCutFile = [&] {
            std::error_code ignored;
            if (!isFolder)
                std::filesystem::remove(Utf8Path(*target + *name), ignored);
            return false;
        };
        if (!isFolder &&
            !CopyData(reader.get(), writer.get(), stored, size, progress, why, writeError)) {
            archive_write_finish_entry(writer.get());
            return dropCutFile();
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            SetWhy(why, WriteFailure(writer.get(), stored, writeError));
            return dropCutFile();
        }
    }
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        SetWhy(why, ArchiveError(writer.get()));
        return false;
    }
    if (refused) {
        SetWhy(why, path + ": entries that would leave the folder or are links were refused");
        return false;
    }
    return true;
}

bool UnZipTo(const std::string& archive, const std::string& folder,
             const TExtractProgress& progress, std::string* why, int* writeError) {
    return ExtractArchive(archive, folder, progress, why, writeError);
}

std::string NewGuidText() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(std::rand());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return HexText(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes),
                   THexCase::Upper);
}

std::optional<std::string> MakeGuidFolder() {
    const std::string folder = SystemTempFolder() + NewGuidText() + "/";
    if (!MakePrivateFolder(folder))
        return std::nullopt;
    return folder;
}

} // namespace tarn
