/*
 * Reads one string from an executable's version resource. It copies the whole resource into a
 * buffer, takes the language and code page from its translation table, builds the StringFileInfo
 * query path and converts the value found from UTF-16 to UTF-8.
 */
#include "platform/VersionResource.h"

#include "platform/WideText.h"

#include <windows.h>

#include <cstdio>
#include <vector>
#include <winver.h>

namespace tarn {

std::optional<std::string> SystemVersionString(const std::string& path, std::string_view name) {
    const std::wstring file = WideFromUtf8(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    // A size of zero gives nullopt, which sets this case apart from the "" answered when only the
    // string is missing.
    if (size == 0)
        return std::nullopt;
    std::vector<char> resource(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, resource.data()))
        return std::nullopt;
    // The first language and code page of the translation table; US English in Unicode when
    // the resource has no table.
    unsigned language = 0x0409, codePage = 0x04B0;
    void* translation = nullptr;
    UINT translationSize = 0;
    // Each translation entry is two WORDs, so at least 4 bytes are needed to read the first one.
    if (VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation", &translation,
                       &translationSize) &&
        translationSize >= 4) {
        language = static_cast<const WORD*>(translation)[0];
        codePage = static_cast<const WORD*>(translation)[1];
    }
    wchar_t block[40];
    // The digits are lower-case hex, each field four wide: the defaults give
    // "\StringFileInfo\040904b0\".
    std::swprintf(block, 40, L"\\StringFileInfo\\%04x%04x\\", language, codePage);
    const std::wstring query = block + WideFromUtf8(name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(resource.data(), query.c_str(), &value, &length) || !value)
        return std::string();
    std::wstring_view text(static_cast<const wchar_t*>(value), length);
    // Trailing NULs that length counts are cut off, so they never reach the UTF-8 text.
    while (!text.empty() && text.back() == L'\0')
        text.remove_suffix(1);
    return Utf8FromWide(text);
}

} // namespace tarn
