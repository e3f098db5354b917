/*
 * POSIX folder checks by exact string comparison.
 */
#include "platform/SystemFolders.h"

namespace tarn {

bool IsSystemFolder(const std::string& folder) {
    // Matched byte for byte, so "/usr/" or "/usr/local" are not system folders here.
    static const char* const kSystemFolders[] = {
        "/",          "/bin",        "/boot",        "/dev",      "/etc",     "/lib",
        "/lib32",     "/lib64",      "/libx32",      "/libexec",  "/proc",    "/sbin",
        "/sys",       "/usr",        "/usr/bin",     "/usr/sbin", "/usr/lib", "/usr/lib32",
        "/usr/lib64", "/usr/libx32", "/usr/libexec", "/var"};
    for (const char* system : kSystemFolders)
        if (folder == system)
            return true;
    return false;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    // No normalizing: "/a" and "/a/." differ.
    return a == b;
}

} // namespace tarn
