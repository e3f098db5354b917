/*
 * Keeps the process handles of started children in a mutex-guarded table by id, so that checking
 * or reaping a child uses the handle from its creation; any other process is opened by id for the
 * check. A handle taken from the table belongs to the caller. ProcessStillRunning closes a kept
 * handle once its child has ended, and ReapInBackground hands the handle to a thread that closes
 * it after the wait.
 */
#include "platform/Processes.h"

#include "platform/ChildProcesses.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace tarn {
namespace {

std::mutex GChildrenMutex;
std::map<int64_t, HANDLE>& Children() {
    static std::map<int64_t, HANDLE> children;
    return children;
}

// The kept handle of a started child, or one opened for any other process; null when the
// process is gone. kept says whether the handle came from the table.
HANDLE HandleOf(int64_t pid, bool take, bool& kept) {
    {
        std::lock_guard lock(GChildrenMutex);
        auto child = Children().find(pid);
        kept = child != Children().end();
        if (kept) {
            HANDLE handle = child->second;
            // With take the entry leaves the table, so the caller owns and must close the handle.
            if (take)
                Children().erase(child);
            return handle;
        }
    }
    return OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                       static_cast<DWORD>(pid));
}

} // namespace

void KeepChildHandle(int64_t pid, void* process) {
    std::lock_guard lock(GChildrenMutex);
    Children()[pid] = static_cast<HANDLE>(process);
}

void* TakeChildHandle(int64_t pid) {
    std::lock_guard lock(GChildrenMutex);
    auto child = Children().find(pid);
    if (child == Children().end())
        return nullptr;
    HANDLE handle = child->second;
    Children().erase(child);
    return handle;
}

bool ProcessStillRunning(int64_t pid) {
    // A wider id would be cut to some other process's id by the DWORD cast.
    if (pid <= 0 || pid > MAXDWORD)
        return false;
    bool kept = false;
    HANDLE process = HandleOf(pid, false, kept);
    if (!process)
        // A process that refuses even this much access exists.
        return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    // An opened handle is always closed; a kept one is closed only when its child has ended, taken
    // back through TakeChildHandle under the lock so it cannot be closed twice.
    if (!kept)
        CloseHandle(process);
    else if (!running && (process = static_cast<HANDLE>(TakeChildHandle(pid))))
        CloseHandle(process); // the started child has ended: collected
    return running;
}

void ReapInBackground(int64_t pid, std::function<void()> onFailure) {
    if (pid <= 0 || pid > MAXDWORD)
        return;
    bool kept = false;
    HANDLE process = HandleOf(pid, true, kept);
    if (!process)
        return;
    try {
        std::thread([process, onFailure = std::move(onFailure)] {
            DWORD exitCode = 1;
            const bool succeeded = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
                                   GetExitCodeProcess(process, &exitCode) && exitCode == 0;
            CloseHandle(process);
            if (!succeeded && onFailure)
                onFailure();
        }).detach();
    } catch (const std::system_error&) {
        CloseHandle(process);
    }
}

} // namespace tarn
