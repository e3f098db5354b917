#pragma once

#include <string>

namespace tarn {

// The event a long-running tool of this project waits on beside the console events, named
// after its process. Ctrl+Break only reaches a program that shares its sender's console, which
// a program started by a service, a test harness or another console never does; whoever may
// open the event (the same user's session) can still ask the tool to stop in order.
inline std::wstring StopEventName(unsigned long processId) {
    return L"Local\\tarn-stop-" + std::to_wstring(processId);
}

} // namespace tarn
