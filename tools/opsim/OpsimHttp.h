#pragma once

#include "OpsimScenario.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
struct Request;
struct Response;
class Server;
} // namespace httplib

namespace tarn {

// The list service on 127.0.0.1: the scenario's routes, checked for the signature their kind
// asks for. A signed request is accepted within kSigningWindowSeconds of this machine's clock,
// either way, so that a launcher on another time zone's convention still gets through.
class TOpsimHttp {
public:
    static constexpr int64_t kSigningWindowSeconds = 24 * 60 * 60;

    explicit TOpsimHttp(const TOpsimScenario& scenario);
    ~TOpsimHttp();
    TOpsimHttp(const TOpsimHttp&) = delete;
    TOpsimHttp& operator=(const TOpsimHttp&) = delete;

    // Binds the port, fills in the placeholder and starts serving. False with the reason when
    // the port is not free.
    bool Start(std::string& why);
    // Cuts delays short and waits for the server thread.
    void Stop();

    int Port() const { return FPort; }
    // For services that add their own routes before Start.
    httplib::Server& Server() { return *FServer; }

private:
    void Answer(const httplib::Request& request, httplib::Response& response);

    std::map<std::string, TOpsimRoute> FRoutes;
    TOpsimDownloadHost FDownloads;
    int FRequestedPort = 0;
    int FPort = 0;
    std::string FOrigin; // http://127.0.0.1:PORT once started
    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    std::mutex FStopMutex;
    std::condition_variable FStopSignal;
    bool FStopping = false;
};

} // namespace tarn
