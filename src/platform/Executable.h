#pragma once

#include <string>

namespace tarn {

// Absolute path of the running executable; empty when the system does not tell.
std::string RunningExecutablePath();

// The folder of a path, with a trailing delimiter ("" for a bare file name).
std::string FolderOf(const std::string& path);

} // namespace tarn
