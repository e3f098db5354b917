/*
 * POSIX side of the test system helpers: environment access through getenv and setenv, fixed
 * variable names and folders, permission bits from stat, and two guards that change process-wide
 * settings and put them back. TOpenCreationMask clears the umask and restores the saved mask.
 * TFileSizeLimit lowers RLIMIT_FSIZE, ignores SIGXFSZ and keeps the old limit and handler in
 * TSaved for its destructor. Both change settings of the whole process, so they act on every
 * thread while they live.
 */
#include "support/TestSystem.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn::test {

std::optional<std::string> GetEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // The last argument, 1, replaces any existing value.
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

std::string PrivateFolderVariable() {
    return "XDG_CACHE_HOME";
}

std::string PrivateFolderUnder(const std::string& base) {
    return base + "/tarnwick/";
}

std::string TempFolderVariable() {
    return "TMPDIR";
}

std::optional<unsigned> PermissionBits(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    // 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file-type
    // bits, so a 0700 folder yields 0700.
    return info.st_mode & 07777;
}

bool FolderPermissionsBindThisProcess() {
    // Root (effective uid 0) passes permission checks, so a read-only folder blocks writes only
    // for a non-root run.
    return geteuid() != 0;
}

// umask returns the previous mask, which is kept to be restored.
TOpenCreationMask::TOpenCreationMask() : FSaved(umask(0)) {}

TOpenCreationMask::~TOpenCreationMask() {
    umask(static_cast<mode_t>(FSaved));
}

bool MakeFolderLink(const std::string& target, const std::string& link) {
    std::error_code error;
    std::filesystem::create_directory_symlink(target, link, error);
    return !error;
}

bool IsFolderLink(const std::string& path) {
    return std::filesystem::is_symlink(path);
}

bool FileNamesAreBytes() {
    return true;
}

struct TFileSizeLimit::TSaved {
    rlimit Limit{};
    void (*Handler)(int) = SIG_DFL;
};

bool TFileSizeLimit::Available() {
    return true;
}

// Past the limit the system sends SIGXFSZ, which ends the process unless it is ignored.
TFileSizeLimit::TFileSizeLimit(int64_t bytes) : FSaved(std::make_unique<TSaved>()) {
    // The old limit and the old handler are saved before anything changes, so the destructor can
    // restore both.
    getrlimit(RLIMIT_FSIZE, &FSaved->Limit);
    FSaved->Handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FSaved->Limit;
    // Only the soft limit is lowered; the hard limit stays as it was, so the destructor may raise
    // the soft limit back.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FSaved->Limit);
    std::signal(SIGXFSZ, FSaved->Handler);
}

} // namespace tarn::test
