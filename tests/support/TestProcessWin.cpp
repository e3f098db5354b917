#include "support/TestProcess.h"

#include "StopEventWin.h"
#include "config/Utf8Path.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdexcept>

namespace tarn::test {
namespace {

// One argument as the C runtime's command-line parser reads it back: quoted, with the
// backslashes before a quote (and before the closing quote) doubled.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

} // namespace

struct TChildProcess::TState {
    HANDLE Process = nullptr;
    DWORD Id = 0;
    int ExitCode = -1;
};

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& args)
    : FState(std::make_unique<TState>()) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        throw std::runtime_error("pipe failed");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    const std::wstring path = Utf8Path(program).wstring();
    std::wstring commandLine = Quoted(path);
    for (const std::string& arg : args)
        commandLine += L" " + Quoted(Utf8Path(arg).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    // A group of its own, so that a Ctrl+Break reaches only this program.
    const BOOL created =
        CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &started);
    CloseHandle(writeEnd);
    if (!created) {
        CloseHandle(readEnd);
        throw std::runtime_error("cannot start " + program + " (error " +
                                 std::to_string(GetLastError()) + ")");
    }
    CloseHandle(started.hThread);
    FState->Process = started.hProcess;
    FState->Id = started.dwProcessId;
    // Text mode: the program's "\r\n" line ends arrive as "\n".
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(readEnd), _O_RDONLY | _O_TEXT);
    FOut = fd >= 0 ? _fdopen(fd, "r") : nullptr;
    if (!FOut) {
        Kill();
        throw std::runtime_error("cannot read the output of " + program);
    }
}

TChildProcess::~TChildProcess() {
    Kill();
    if (FOut)
        fclose(FOut);
}

int TChildProcess::Wait() {
    if (FState->Process) {
        WaitForSingleObject(FState->Process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(FState->Process, &code);
        FState->ExitCode = static_cast<int>(code);
        CloseHandle(FState->Process);
        FState->Process = nullptr;
    }
    return FState->ExitCode;
}

// A console program ends on Ctrl+Break unless it handles it, and this project's tools also stop
// on their stop event, which reaches them where Ctrl+Break cannot (no shared console, as under
// wine). One that does not react within the time limit is ended and counts as not having
// exited by itself.
int TChildProcess::Stop() {
    if (!FState->Process)
        return FState->ExitCode;
    if (HANDLE stop = OpenEventW(EVENT_MODIFY_STATE, FALSE, StopEventName(FState->Id).c_str())) {
        SetEvent(stop);
        CloseHandle(stop);
    }
    GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, FState->Id);
    if (WaitForSingleObject(FState->Process, 20000) != WAIT_OBJECT_0) {
        Kill();
        return -1;
    }
    return Wait();
}

void TChildProcess::Kill() {
    if (Running()) {
        TerminateProcess(FState->Process, static_cast<UINT>(-1));
        Wait();
        FState->ExitCode = -1;
    }
    Wait();
}

bool TChildProcess::Running() {
    return FState->Process && WaitForSingleObject(FState->Process, 0) == WAIT_TIMEOUT;
}

} // namespace tarn::test
