#pragma once

#include <httplib.h>
#include <stdexcept>
#include <string>
#include <thread>

namespace tarn::test {

// A cpp-httplib server on a free port of 127.0.0.1. Add routes to Server, then Start; the
// accept loop runs on a thread of its own until Stop (or destruction).
class TLoopbackServer {
public:
    ~TLoopbackServer() { Stop(); }

    void Start() {
        FPort = Server.bind_to_any_port("127.0.0.1");
        if (FPort <= 0)
            throw std::runtime_error("cannot bind a loopback port");
        FThread = std::thread([this] { Server.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so wait for it before anything ends.
        while (!Server.is_running())
            std::this_thread::yield();
    }

    void Stop() {
        if (!FThread.joinable())
            return;
        Server.stop();
        FThread.join();
    }

    int Port() const { return FPort; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }

    httplib::Server Server;

private:
    int FPort = 0;
    std::thread FThread;
};

} // namespace tarn::test
