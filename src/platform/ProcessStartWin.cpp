#include "platform/ProcessStart.h"

#include "platform/ChildProcesses.h"
#include "platform/WideText.h"

#include <windows.h>

namespace tarn {

TStartedProcess StartProcess(const TProcessStart& start) {
    TStartedProcess result;
    const std::wstring program = WideFromUtf8(start.Program);
    std::wstring commandLine = WideFromUtf8(WindowsCommandLine(start.Program, start.Arguments));
    const std::wstring folder = WideFromUtf8(start.WorkingFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program is named on its own, so nothing is looked up on PATH or in the current
    // folder, and the command line is only what the program reads as its arguments.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        result.Error = static_cast<int>(GetLastError());
        return result;
    }
    CloseHandle(process.hThread);
    result.Pid = process.dwProcessId;
    KeepChildHandle(result.Pid, process.hProcess);
    return result;
}

int64_t CurrentProcessId() {
    return GetCurrentProcessId();
}

std::string FindOnPath(const std::string& program) {
    wchar_t found[32768] = {};
    const DWORD length =
        SearchPathW(nullptr, WideFromUtf8(program).c_str(), L".exe", 32768, found, nullptr);
    return length > 0 && length < 32768 ? Utf8FromWide(std::wstring_view(found, length))
                                        : std::string();
}

bool Is64BitSystem() {
    if (sizeof(void*) == 8)
        return true;
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

} // namespace tarn
