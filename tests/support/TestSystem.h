#pragma once

// What tests need of the system where it differs between POSIX systems and Windows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarn::test {

// An environment variable's value; nullopt when it is not set.
std::optional<std::string> GetEnvironment(const std::string& name);
// Sets (or, with nullopt, removes) an environment variable of this process.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

// An environment variable set for the object's lifetime, then restored.
class TScopedEnvironment {
public:
    TScopedEnvironment(std::string name, const std::optional<std::string>& value)
        : FName(std::move(name)), FSaved(GetEnvironment(FName)) {
        SetEnvironment(FName, value);
    }
    ~TScopedEnvironment() { SetEnvironment(FName, FSaved); }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    std::string FName;
    std::optional<std::string> FSaved;
};

// The variable that places the player's private folder (UserPrivateFolder), and where that
// folder is when the variable names base: $XDG_CACHE_HOME/tarnwick/ on POSIX systems, the
// temporary folder %TMP% itself on Windows. Ends with the separator.
std::string PrivateFolderVariable();
std::string PrivateFolderUnder(const std::string& base);

// The variable that places the system temporary folder (SystemTempFolder): TMPDIR or TMP.
std::string TempFolderVariable();

// A file's permission bits (07777); nullopt where files have none (Windows), so that checks of
// them do not apply.
std::optional<unsigned> PermissionBits(const std::string& path);

// Whether taking the write permission from a folder keeps this process from writing in it: not
// for root, and not on Windows, where a folder's read-only flag does not stop writes.
bool FolderPermissionsBindThisProcess();

// Widens the process's file creation mask to nothing for the object's lifetime, so that a file
// is only private when its creator made it so; nothing to do on Windows.
class TOpenCreationMask {
public:
    TOpenCreationMask();
    ~TOpenCreationMask();
    TOpenCreationMask(const TOpenCreationMask&) = delete;
    TOpenCreationMask& operator=(const TOpenCreationMask&) = delete;

private:
    unsigned FSaved = 0;
};

// Makes link a link to the folder target: a symbolic link on POSIX systems, a junction on
// Windows. false when this system cannot make one here.
bool MakeFolderLink(const std::string& target, const std::string& link);
// Whether path is such a link (not followed).
bool IsFolderLink(const std::string& path);

// Whether a file name may be bytes that are not UTF-8, as an older program wrote them in the
// code page: on POSIX systems; Windows keeps every name in Unicode.
bool FileNamesAreBytes();

// Limits the size of the files this process may write for the object's lifetime, so that a
// write past it fails (EFBIG) instead of ending the process. Only where Available(): Windows
// has no such limit.
class TFileSizeLimit {
public:
    static bool Available();
    explicit TFileSizeLimit(int64_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    struct TSaved;
    std::unique_ptr<TSaved> FSaved;
};

} // namespace tarn::test
