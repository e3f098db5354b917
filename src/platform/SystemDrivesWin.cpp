/*
 * Moves a launcher off the system drive. PlanDriveRelocation, given drive queries through
 * TSystemDrives, picks a target folder, and the executable is copied there. A hidden script built
 * from both paths and converted to the ANSI code page is then started, and the shell is told that
 * associations changed. A false return means no script was started.
 */
#include "platform/CodePage.h"
#include "platform/DriveRelocation.h"
#include "platform/HiddenScript.h"
#include "platform/UserFolders.h"
#include "platform/WideText.h"

#include <windows.h>

#include <filesystem>
#include <shlobj.h>

namespace tarn {
namespace {

class TSystemDrives : public IDriveInfo {
public:
    std::string SystemDirectory() const override {
        wchar_t folder[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        // Empty when the call fails or the path would not fit.
        return length > 0 && length < MAX_PATH ? Utf8FromWide(folder) : std::string();
    }
    bool IsFixedDrive(char letter) const override {
        const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
        return GetDriveTypeW(root) == DRIVE_FIXED;
    }
};

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // Text after the last '/' or '\'; the whole path when neither occurs.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool DriveRelocationApplies() {
    return true;
}

bool RelocateFromSystemDrive(const std::string& exePath, std::string* why) {
    const std::optional<std::string> target = PlanDriveRelocation(exePath, TSystemDrives());
    if (!target)
        return false;
    std::error_code error;
    std::filesystem::create_directories(PathFromUtf8(*target), error);
    // The file name is appended to target as is, so the planned folder has to end with a
    // delimiter.
    const std::string copyPath = *target + FileNameOf(exePath);
    if (!CopyFileW(WideFromUtf8(exePath).c_str(), WideFromUtf8(copyPath).c_str(), FALSE))
        return false;
    const std::string script = BuildRelocationScript(exePath, UserPrivateFolder(), copyPath);
    // A path the ANSI code page cannot spell stays UTF-8, which the script cannot use either;
    // the copy is then left for the player to start.
    const std::optional<std::string> ansi = Utf8ToAnsi(script);
    if (!ansi) {
        if (why)
            *why = "the paths cannot be written in the system code page";
        return false;
    }
    if (!StartHiddenScript(*ansi, *target, why))
        return false;
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

} // namespace tarn
