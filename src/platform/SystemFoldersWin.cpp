#include "platform/SystemFolders.h"

#include "platform/WideText.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <shlobj.h>

namespace tarn {
namespace {

std::wstring ShellFolder(int csidl) {
    wchar_t folder[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))
               ? std::wstring(folder)
               : std::wstring();
}

// Without trailing delimiters and with '\' between folders, as the system spells folders.
std::wstring Plain(const std::filesystem::path& path) {
    std::wstring text = path.lexically_normal().make_preferred().wstring();
    while (text.size() > 1 && text.back() == L'\\')
        text.pop_back();
    return text;
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    return !a.empty() && !b.empty() &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// "\\server\share" or "\\server", with either delimiter and trailing ones: the root of a
// network share, which the C++ library does not take for a root.
bool IsShareRoot(std::wstring text) {
    std::replace(text.begin(), text.end(), L'/', L'\\');
    while (text.size() > 2 && text.back() == L'\\')
        text.pop_back();
    if (text.size() < 3 || text[0] != L'\\' || text[1] != L'\\')
        return false;
    const size_t share = text.find(L'\\', 2);
    return share == std::wstring::npos || text.find(L'\\', share + 1) == std::wstring::npos;
}

} // namespace

bool IsSystemFolder(const std::string& folder) {
    const std::filesystem::path path = PathFromUtf8(folder).lexically_normal();
    // "C:\", "C:" and "\" alike: a root and nothing below it.
    if (path.has_root_path() && path.relative_path().empty())
        return true;
    if (IsShareRoot(WideFromUtf8(folder)))
        return true;
    const std::wstring plain = Plain(path);
    const std::wstring profile = ShellFolder(CSIDL_PROFILE);
    const std::wstring systemFolders[] = {
        ShellFolder(CSIDL_WINDOWS),
        ShellFolder(CSIDL_SYSTEM),
        ShellFolder(CSIDL_SYSTEMX86),
        ShellFolder(CSIDL_PROGRAM_FILES),
        ShellFolder(CSIDL_PROGRAM_FILESX86),
        ShellFolder(CSIDL_COMMON_APPDATA),
        profile.empty() ? profile : Plain(std::filesystem::path(profile).parent_path()),
    };
    for (const std::wstring& system : systemFolders)
        if (SameFolder(plain, Plain(system)))
            return true;
    return false;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    return SameFolder(Plain(PathFromUtf8(a)), Plain(PathFromUtf8(b)));
}

} // namespace tarn
