/*
 * Turns SIGTERM, SIGINT and SIGHUP into OnSignal calls on the event loop with a self-pipe. The
 * handler writes the signal number as one byte into a non-blocking pipe. A socket notifier on the
 * read end wakes the loop, and Drain passes each byte on. The pipe is a global because a signal
 * handler can reach no object.
 */
#include "startup/TerminationSignals.h"

#include "log/LogText.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarn {
namespace {

constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write to the pipe; the event loop reads the signal numbers from it.
int gPipe[2] = {-1, -1};

extern "C" void WriteSignalToPipe(int signalNumber) {
    // write may change errno, and the code the signal interrupted may be about to read it.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals() {
    // Non-blocking ends mean the handler never stalls on a full pipe and Drain's loop ends when
    // the pipe is empty. If no pipe can be made, no handlers are installed at all.
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        LogText("signals: no pipe; SIGTERM, SIGINT and SIGHUP keep their default action");
        return;
    }
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
    struct sigaction action {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes most system calls the signal interrupts, so the rest of the program does
    // not see EINTR from them.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kHandled)
        sigaction(signalNumber, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
    if (!FNotifier)
        return;
    // Default actions come back before the pipe is closed, so a late signal cannot write into a
    // closed descriptor.
    for (const int signalNumber : kHandled)
        std::signal(signalNumber, SIG_DFL);
    delete FNotifier;
    close(gPipe[0]);
    close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void TTerminationSignals::Drain() {
    unsigned char byte = 0;
    // Reads until read stops returning a byte, so several signals in one wake-up each reach
    // OnSignal. Without OnSignal the bytes are still consumed.
    while (read(gPipe[0], &byte, 1) == 1)
        if (OnSignal)
            OnSignal(byte);
}

} // namespace tarn
