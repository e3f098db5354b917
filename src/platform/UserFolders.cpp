/*
 * Finds and creates the launcher's folders on POSIX systems. The home folder comes from $HOME or
 * the password database. The private cache and config folders come from an absolute XDG variable
 * or a home-relative default, and both go through PrivateSubfolder, which creates the chain and
 * then a tarnwick folder limited to its owner. Temporary files and folders are made by mkstemp or
 * mkdtemp under $TMPDIR or /tmp. Every folder path is answered with a trailing '/', and an empty
 * string means failure.
 */
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {
namespace {

// An empty text becomes "/", and a text already ending in '/' is left as it is.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Creates every missing folder of path with mode 0700, as the base-directory rules ask.
void MakeFolders(const std::string& path) {
    // The search starts at index 1, so a leading '/' never asks for mkdir(""). For
    // "/home/p/.cache" this makes "/home", then "/home/p", and the last call makes the whole path;
    // results are not checked.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

// Creates base (when missing) and base/tarnwick with mode 0700, and tightens an existing
// tarnwick folder that others could read.
std::string PrivateSubfolder(const char* xdgVariable, const char* homeRelative) {
    std::string base;
    // Only an absolute value counts. An unset, empty or relative XDG variable falls back to the
    // home-relative default.
    if (const char* xdg = std::getenv(xdgVariable); xdg && *xdg == '/')
        base = xdg;
    else if (std::string home = HomeFolder(); !home.empty())
        base = WithSlash(home) + homeRelative;
    else
        return {};
    MakeFolders(base);
    std::string folder = WithSlash(base) + "tarnwick";
    // A failed mkdir is accepted only when the path already names a folder; a file in its place
    // gives empty.
    if (mkdir(folder.c_str(), 0700) != 0) {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return {};
        // Any group or other bit counts: mode 0755 has 0055 set, so it becomes 0700.
        if ((info.st_mode & 0077) != 0)
            chmod(folder.c_str(), 0700);
    }
    return folder + '/';
}

} // namespace

std::string HomeFolder() {
    // An empty HOME is treated like an unset one.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string UserPrivateFolder() {
    return PrivateSubfolder("XDG_CACHE_HOME", ".cache");
}

std::string UserPrivateFile(const std::string& title, std::string_view extension) {
    const std::string folder = UserPrivateFolder();
    if (folder.empty())
        return {};
    std::string name = title;
    // For example the title "a/b" becomes "a_b", so the name can never step into a subfolder.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
    return folder + name + std::string(extension);
}

std::string UserConfigFolder() {
    return PrivateSubfolder("XDG_CONFIG_HOME", ".config");
}

std::string SystemTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return WithSlash(tmp && *tmp ? tmp : "/tmp");
}

std::optional<std::string> MakeTempFile(const std::string& prefix) {
    std::string path = SystemTempFolder() + prefix + "XXXXXX";
    // mkstemp replaces the trailing six X's in the string's own buffer, so path holds the real
    // name afterwards.
    int fd = mkstemp(path.data());
    if (fd < 0)
        return std::nullopt;
    // Only the name is handed back; the file stays on disk, empty.
    close(fd);
    return path;
}

std::optional<std::string> MakeTempFolder(const std::string& prefix) {
    std::string path = SystemTempFolder() + prefix + "XXXXXX";
    if (!mkdtemp(path.data()))
        return std::nullopt;
    return WithSlash(path);
}

} // namespace tarn
