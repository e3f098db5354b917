#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tarn {

// SIGTERM, SIGINT and SIGHUP (a session logging out, a terminal closing) reach the event loop
// as OnSignal calls on the object's thread instead of ending the process at once, so the
// launcher can close as its close button does. One object per process; the default actions
// come back when it goes. On Windows the console's events (Ctrl+C as SIGINT, Ctrl+Break as
// SIGBREAK, a closing console as SIGTERM) take their place.
class TTerminationSignals : public QObject {
public:
    TTerminationSignals();
    ~TTerminationSignals() override;

    std::function<void(int signalNumber)> OnSignal;

private:
    void Drain();

    QSocketNotifier* FNotifier = nullptr;
};

} // namespace tarn
