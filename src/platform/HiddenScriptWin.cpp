/*
 * Saves the script bytes unchanged to a .bat file named by a fresh GUID in UserPrivateFolder() and
 * launches it through CreateProcessW, hidden and at idle priority, returning once the process
 * exists. Fail turns the last system error into the reason text.
 */
#include "platform/HiddenScript.h"

#include "platform/UserFolders.h"
#include "platform/WideText.h"

#include <windows.h>

#include <fstream>
#include <objbase.h>

namespace tarn {
namespace {

// 32 upper-case hexadecimal digits, no braces or dashes.
std::string NewGuidName() {
    GUID guid{};
    CoCreateGuid(&guid);
    // Eight digits for Data1, four each for Data2 and Data3 and two for each of the eight Data4
    // bytes make 32 characters, plus the terminator.
    char text[33];
    wsprintfA(text, "%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
              static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
              guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
              guid.Data4[6], guid.Data4[7]);
    return text;
}

bool Fail(std::string* why, const std::string& what) {
    if (why)
        *why = what + " (error " + std::to_string(GetLastError()) + ")";
    return false;
}

} // namespace

bool StartHiddenScript(const std::string& scriptBytes, const std::string& workingFolder,
                       std::string* why) {
    const std::string folder = UserPrivateFolder();
    if (folder.empty())
        return Fail(why, "no temporary folder");
    const std::string path = folder + NewGuidName() + ".bat";
    {
        std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
        out.write(scriptBytes.data(), static_cast<std::streamsize>(scriptBytes.size()));
        // The flush also reports a failed open or write, because any earlier failure leaves the
        // stream's fail state set.
        if (!out.flush())
            return Fail(why, "cannot write " + path);
    }
    // The whole command line is the script's path, quoted since the user's folder may hold
    // blanks.
    std::wstring commandLine = L"\"" + WideFromUtf8(path) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    const std::wstring folderWide = WideFromUtf8(workingFolder);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS,
                        nullptr, folderWide.empty() ? nullptr : folderWide.c_str(), &startup,
                        &process))
        return Fail(why, "cannot start " + path);
    // The launcher never waits on the script, so neither handle is kept; closing them does not end
    // the process.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace tarn
