#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarn {

// Paths travel through the launcher as UTF-8 text. The narrow form of std::filesystem::path is
// the ANSI code page on Windows, so a path is made from (and read back as) its UTF-8 form, which
// keeps every name, also those beyond the code page.
inline std::filesystem::path Utf8Path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// std::fopen of a UTF-8 path; the same modes ("rb", "wb", "ab").
std::FILE* OpenUtf8File(const std::string& path, const char* mode);

} // namespace tarn
