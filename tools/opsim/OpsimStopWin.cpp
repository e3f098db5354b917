#include "OpsimStop.h"

#include "StopEventWin.h"

#include <windows.h>

#include <mutex>

namespace tarn {
namespace {

std::mutex gLock;
std::string gRequest;           // guarded by gLock
HANDLE gConsoleEvent = nullptr; // set once a console event has arrived
HANDLE gStopEvent = nullptr;    // StopEventName of this process, set by whoever asks

// Runs on a thread the system starts for the console event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const char* what = event == CTRL_C_EVENT       ? "Ctrl+C"
                       : event == CTRL_BREAK_EVENT ? "Ctrl+Break"
                                                   : "console close";
    {
        std::lock_guard lock(gLock);
        if (gRequest.empty())
            gRequest = what;
    }
    SetEvent(gConsoleEvent);
    // The system ends the process once this returns for a closing console; a moment lets the
    // services stop first.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(3000);
    return TRUE;
}

} // namespace

void CatchStopRequests() {
    gConsoleEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    gStopEvent = CreateEventW(nullptr, TRUE, FALSE, StopEventName(GetCurrentProcessId()).c_str());
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::string WaitForStopRequest() {
    // Without the named event (it could not be made) only the console events stop the tool.
    const HANDLE events[] = {gConsoleEvent, gStopEvent};
    if (WaitForMultipleObjects(gStopEvent ? 2 : 1, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        return "the stop event";
    std::lock_guard lock(gLock);
    return gRequest;
}

} // namespace tarn
