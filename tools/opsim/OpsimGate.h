#pragma once

#include "OpsimScenario.h"
#include "OpsimSocket.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tarn {

// One login gate on 127.0.0.1. In "answer" mode every connection gets a handshake token; a
// correct answer is followed by the scenario's replies and the connection stays open until the
// peer closes it. "close" accepts and closes at once; "refuse" holds the port without listening,
// so connecting is refused.
class TOpsimGate {
public:
    // Connections served at once; more are closed as soon as they are accepted.
    static constexpr size_t kMaxConnections = 32;

    explicit TOpsimGate(TOpsimGateSpec spec);
    ~TOpsimGate();
    TOpsimGate(const TOpsimGate&) = delete;
    TOpsimGate& operator=(const TOpsimGate&) = delete;

    // Binds the port and starts accepting. False with the reason when the port is not free.
    bool Start(std::string& why);
    // Closes the listener and every connection and waits for their threads.
    void Stop();

    const std::string& Name() const { return FSpec.Name; }
    int Port() const { return FPort; }

private:
    struct TConnection {
        TSocket Fd = kNoSocket;
        std::string Peer;
        std::thread Thread;
        std::atomic<bool> Done = false;
    };

    void AcceptLoop();
    void Serve(TConnection& connection);
    void ReapFinished();
    void Print(const std::string& peer, const std::string& what) const;

    TOpsimGateSpec FSpec;
    TSocket FListenFd = kNoSocket;
    int FPort = 0;
    std::atomic<bool> FStopping = false;
    std::thread FAcceptThread;
    std::mutex FMutex; // guards FConnections
    std::list<std::unique_ptr<TConnection>> FConnections;
};

} // namespace tarn
