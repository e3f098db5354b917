#include "OpsimStop.h"

#include <condition_variable>
#include <mutex>
#include <windows.h>

namespace tarn {
namespace {

std::mutex gLock;
std::condition_variable gArrived;
std::string gRequest; // guarded by gLock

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
    gArrived.notify_all();
    // The system ends the process once this returns for a closing console; a moment lets the
    // services stop first.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(3000);
    return TRUE;
}

} // namespace

void CatchStopRequests() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::string WaitForStopRequest() {
    std::unique_lock lock(gLock);
    gArrived.wait(lock, [] { return !gRequest.empty(); });
    return gRequest;
}

} // namespace tarn
