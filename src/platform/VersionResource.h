#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The system's own reading of a string of an executable's version resource ("FileDescription",
// "FileVersion"), in the first language the resource lists. Windows reads it through
// GetFileVersionInfoW and VerQueryValueW; POSIX systems have no such reader and always answer
// nullopt, as does a file without a version resource. A resource without the string gives "".
std::optional<std::string> SystemVersionString(const std::string& path, std::string_view name);

} // namespace tarn
