/*
 * Finds the running executable through the /proc/self/exe link and splits folders at the last '/',
 * so "/opt/x/run" gives "/opt/x/".
 */
#include "platform/Executable.h"

#include <filesystem>
#include <system_error>

namespace tarn {

std::string RunningExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace tarn
