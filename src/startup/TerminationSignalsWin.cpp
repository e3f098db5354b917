#include "startup/TerminationSignals.h"

#include <QMetaObject>
#include <csignal>
#include <mutex>
#include <windows.h>

namespace tarn {
namespace {

// The launcher is a windowed program: the session's end reaches it as a window message, which
// Qt answers by closing the windows. Only a launcher started from a console (a tester's, a
// script's) also gets console events, which count as the signals they stand for elsewhere.
std::mutex gLock;
TTerminationSignals* gReceiver = nullptr; // guarded by gLock

int SignalOf(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    default:
        return SIGTERM; // the console closes, or the session ends
    }
}

// Runs on a thread the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    {
        std::lock_guard lock(gLock);
        if (!gReceiver)
            return FALSE;
        TTerminationSignals* receiver = gReceiver;
        QMetaObject::invokeMethod(
            receiver,
            [receiver, signalNumber = SignalOf(event)] {
                if (receiver->OnSignal)
                    receiver->OnSignal(signalNumber);
            },
            Qt::QueuedConnection);
    }
    // The system ends the process as soon as this returns for a closing console; a moment lets
    // the launcher save its settings first.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(3000);
    return TRUE;
}

} // namespace

TTerminationSignals::TTerminationSignals() {
    {
        std::lock_guard lock(gLock);
        gReceiver = this;
    }
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TTerminationSignals::~TTerminationSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    std::lock_guard lock(gLock);
    gReceiver = nullptr;
}

} // namespace tarn
