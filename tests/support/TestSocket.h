#pragma once

// Plain TCP on loopback for tests that play a peer the HTTP library cannot: a port that refuses
// connections, a client that speaks a raw protocol.

#include <cstdint>
#include <string>

namespace tarn::test {

// A loopback port that refuses connections for as long as the object lives: a bound socket that
// does not listen.
class TRefusedPort {
public:
    TRefusedPort(); // throws std::runtime_error when no port can be bound
    ~TRefusedPort();
    TRefusedPort(const TRefusedPort&) = delete;
    TRefusedPort& operator=(const TRefusedPort&) = delete;

    int Port() const { return FPort; }

private:
    intptr_t FSocket;
    int FPort = 0;
};

// A connection to 127.0.0.1:port. Every read waits at most 20 seconds, so that a silent peer
// cannot hang a test.
class TTcpConnection {
public:
    explicit TTcpConnection(int port);
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    bool Connected() const { return FConnected; }
    // Whether the peer refused the connection (rather than it failing otherwise).
    bool Refused() const { return FRefused; }
    // One read; empty when the peer closed or nothing came.
    std::string Read() const;
    // Whether all of data went out.
    bool Send(const std::string& data) const;

private:
    intptr_t FSocket;
    bool FConnected = false;
    bool FRefused = false;
};

} // namespace tarn::test
