#include "platform/UserFolders.h"

#include "platform/WideText.h"

#include <windows.h>

#include <shlobj.h>

namespace tarn {
namespace {

std::string Environment(const wchar_t* name) {
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    return length > 0 && length < 32768 ? Utf8FromWide(std::wstring_view(value, length))
                                        : std::string();
}

std::string ShellFolder(int csidl) {
    wchar_t folder[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr,
                                      SHGFP_TYPE_CURRENT, folder))
               ? Utf8FromWide(folder)
               : std::string();
}

// The system's temporary folder (from TMP, TEMP or the profile) in its long form: a short
// 8.3 name ("PLAYER~1") would not match the launcher's path when the two are compared. Empty
// when that name is not a folder (TMP naming a file, say): GetTempPathW only reads the
// variables, and settings must not land beside the file instead.
std::string LongTempFolder() {
    wchar_t shortForm[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, shortForm);
    if (length == 0 || length > MAX_PATH)
        return {};
    CreateDirectoryW(shortForm, nullptr);
    const DWORD attributes = GetFileAttributesW(shortForm);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {};
    wchar_t longForm[32768] = {};
    const DWORD longLength = GetLongPathNameW(shortForm, longForm, 32768);
    return WithDelimiter(Utf8FromWide(longLength > 0 && longLength < 32768 ? longForm : shortForm));
}

bool MakeFolder(const std::string& path) {
    return CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr) ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace

std::string HomeFolder() {
    if (std::string profile = Environment(L"USERPROFILE"); !profile.empty())
        return profile;
    return ShellFolder(CSIDL_PROFILE);
}

std::string UserPrivateFolder() {
    return LongTempFolder();
}

std::string UserPrivateFile(const std::string& title, std::string_view extension) {
    const std::string folder = UserPrivateFolder();
    if (folder.empty())
        return {};
    // The title comes from the operator's record: nothing in it may leave the folder, name a
    // stream or a device, or be refused by the file system.
    std::string name = title;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return folder + name + std::string(extension);
}

std::string UserConfigFolder() {
    const std::string appData = ShellFolder(CSIDL_APPDATA);
    if (appData.empty())
        return {};
    const std::string folder = WithDelimiter(appData) + "tarnwick";
    return MakeFolder(folder) ? folder + '\\' : std::string();
}

std::string SystemTempFolder() {
    return LongTempFolder();
}

std::optional<std::string> MakeTempFile(const std::string& prefix) {
    const std::string folder = SystemTempFolder();
    for (int attempt = 0; !folder.empty() && attempt < 16; ++attempt) {
        const std::string path = folder + prefix + UniqueNameSuffix();
        HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return path;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return std::nullopt;
}

std::optional<std::string> MakeTempFolder(const std::string& prefix) {
    const std::string folder = SystemTempFolder();
    for (int attempt = 0; !folder.empty() && attempt < 16; ++attempt) {
        const std::string path = folder + prefix + UniqueNameSuffix();
        if (CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr))
            return path + '\\';
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return std::nullopt;
}

} // namespace tarn
