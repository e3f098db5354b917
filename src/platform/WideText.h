#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarn {

// The launcher keeps its texts in UTF-8; the Windows API takes UTF-16. These convert at that
// boundary (Windows only). Malformed input becomes U+FFFD rather than being cut short.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// A path given in UTF-8 as the system's path, so that names beyond the ANSI code page survive.
std::filesystem::path PathFromUtf8(const std::string& utf8);

// With a trailing backslash (or the slash the text already ends with).
std::string WithDelimiter(std::string folder);

// Letters and digits for a new file name that no other process or thread picks at the same
// time: the process id and a random number.
std::string UniqueNameSuffix();

} // namespace tarn
