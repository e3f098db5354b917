#include "support/TestSystem.h"

#include "config/Utf8Path.h"

#include <windows.h>

#include <cstring>
#include <vector>
#include <winioctl.h>

namespace tarn::test {
namespace {

std::wstring Wide(const std::string& utf8) {
    return Utf8Path(utf8).wstring();
}

} // namespace

std::optional<std::string> GetEnvironment(const std::string& name) {
    const std::wstring wideName = Wide(name);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(length);
    return Utf8Text(std::filesystem::path(value));
}

// The C runtime keeps a copy of the environment for getenv; both are set.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring wideName = Wide(name);
    SetEnvironmentVariableW(wideName.c_str(), value ? Wide(*value).c_str() : nullptr);
    _wputenv_s(wideName.c_str(), value ? Wide(*value).c_str() : L"");
}

std::string PrivateFolderVariable() {
    return "TMP";
}

std::string PrivateFolderUnder(const std::string& base) {
    return base + "\\";
}

std::string TempFolderVariable() {
    return "TMP";
}

std::optional<unsigned> PermissionBits(const std::string&) {
    return std::nullopt;
}

bool FolderPermissionsBindThisProcess() {
    return false;
}

TOpenCreationMask::TOpenCreationMask() = default;

TOpenCreationMask::~TOpenCreationMask() = default;

// A junction (a mount point reparse point): unlike a symbolic link, any user may make one.
bool MakeFolderLink(const std::string& target, const std::string& link) {
    const std::wstring linkPath = Wide(link);
    if (!CreateDirectoryW(linkPath.c_str(), nullptr))
        return false;
    HANDLE folder = CreateFileW(linkPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // The layout of REPARSE_DATA_BUFFER for a mount point: the substitute name (the NT path of
    // the target) and an empty print name, each ended by NUL.
    const std::wstring substitute = L"\\??\\" + Wide(target);
    const WORD nameBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    std::vector<char> buffer(8 + 8 + nameBytes + 2 * sizeof(wchar_t));
    const auto put16 = [&buffer](size_t at, WORD value) { std::memcpy(&buffer[at], &value, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&buffer[0], &tag, 4);
    put16(4, static_cast<WORD>(buffer.size() - 8)); // data length
    put16(8, 0);                                    // substitute name offset
    put16(10, nameBytes);                           // substitute name length
    put16(12, static_cast<WORD>(nameBytes + 2));    // print name offset
    put16(14, 0);                                   // print name length
    std::memcpy(&buffer[16], substitute.c_str(), nameBytes + 2);
    DWORD ignored = 0;
    const bool made =
        folder != INVALID_HANDLE_VALUE &&
        DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &ignored, nullptr);
    if (folder != INVALID_HANDLE_VALUE)
        CloseHandle(folder);
    if (!made)
        RemoveDirectoryW(linkPath.c_str());
    return made && IsFolderLink(link);
}

bool IsFolderLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool FileNamesAreBytes() {
    return false;
}

struct TFileSizeLimit::TSaved {};

bool TFileSizeLimit::Available() {
    return false;
}

TFileSizeLimit::TFileSizeLimit(int64_t) {}

TFileSizeLimit::~TFileSizeLimit() = default;

} // namespace tarn::test
