#include "support/TestSystem.h"

#include "config/Utf8Path.h"

#include <windows.h>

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

bool ShellScriptsRun() {
    return false;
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
