#include "support/TestSocket.h"

#include <stdexcept>
#include <winsock2.h>

namespace tarn::test {
namespace {

// Winsock wants a start-up call before the first socket; done once, kept to the end.
SOCKET NewSocket() {
    // A function-local static runs its initialiser once, even across threads; if WSAStartup fails,
    // every later call returns INVALID_SOCKET without trying again.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

} // namespace

TRefusedPort::TRefusedPort() : FSocket(static_cast<intptr_t>(NewSocket())) {
    const auto s = static_cast<SOCKET>(FSocket);
    sockaddr_in address = Loopback(0);
    int length = sizeof address;
    // Any failure closes the socket before throwing, since the destructor does not run for a
    // constructor that throws.
    if (s == INVALID_SOCKET ||
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        throw std::runtime_error("cannot bind a loopback port");
    }
    FPort = ntohs(address.sin_port);
}

TRefusedPort::~TRefusedPort() {
    closesocket(static_cast<SOCKET>(FSocket));
}

TTcpConnection::TTcpConnection(int port) : FSocket(static_cast<intptr_t>(NewSocket())) {
    const auto s = static_cast<SOCKET>(FSocket);
    const sockaddr_in address = Loopback(port);
    FConnected = s != INVALID_SOCKET &&
                 connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Winsock reports its errors through WSAGetLastError, not errno; only WSAECONNREFUSED sets
    // FRefused.
    FRefused = !FConnected && WSAGetLastError() == WSAECONNREFUSED;
    // On Windows SO_RCVTIMEO takes a DWORD in milliseconds, so 20000 gives the same 20-second
    // limit as the POSIX timeval.
    const DWORD wait = 20000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
}

TTcpConnection::~TTcpConnection() {
    if (static_cast<SOCKET>(FSocket) != INVALID_SOCKET)
        closesocket(static_cast<SOCKET>(FSocket));
}

std::string TTcpConnection::Read() const {
    char buffer[4096];
    const int n = recv(static_cast<SOCKET>(FSocket), buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool TTcpConnection::Send(const std::string& data) const {
    // Succeeds only when send reports the whole string; the size is narrowed to int because send
    // takes an int.
    return send(static_cast<SOCKET>(FSocket), data.data(), static_cast<int>(data.size()), 0) ==
           static_cast<int>(data.size());
}

} // namespace tarn::test
