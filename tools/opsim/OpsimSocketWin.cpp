#include "OpsimSocket.h"

#include <winsock2.h>

#include <ws2tcpip.h>

namespace tarn {
namespace {

// Winsock wants a start-up call before the first socket; done once, kept to the end.
bool StartWinsock() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

std::string LastError() {
    return "Winsock error " + std::to_string(WSAGetLastError());
}

} // namespace

TSocket BindLoopback(int port, bool listen, int& boundPort, std::string& why) {
    if (!StartWinsock()) {
        why = "Winsock does not start";
        return kNoSocket;
    }
    const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        why = "socket: " + LastError();
        return kNoSocket;
    }
    // Exclusive use: on Windows SO_REUSEADDR would let another program take the port over.
    const BOOL on = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    int length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        (listen && ::listen(s, 16) != 0)) {
        why = LastError();
        closesocket(s);
        return kNoSocket;
    }
    boundPort = ntohs(address.sin_port);
    return static_cast<TSocket>(s);
}

// Closing a listener is the only way to end a blocked accept here, and the caller still closes
// it afterwards; so the wait for a connection is cut into short slices instead, between which
// the caller sees that it is stopping.
TSocket AcceptConnection(TSocket listener, std::string& peer) {
    const auto s = static_cast<SOCKET>(listener);
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(s, &ready);
    timeval slice{0, 200 * 1000};
    if (select(0, &ready, nullptr, nullptr, &slice) != 1)
        return kNoSocket;
    sockaddr_in address{};
    int length = sizeof address;
    const SOCKET connection = accept(s, reinterpret_cast<sockaddr*>(&address), &length);
    if (connection == INVALID_SOCKET)
        return kNoSocket;
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    peer = std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
    return static_cast<TSocket>(connection);
}

void StopListening(TSocket) {}

bool SendAll(TSocket socket, std::string_view data) {
    while (!data.empty()) {
        const int chunk = static_cast<int>(std::min<size_t>(data.size(), 1 << 20));
        const int sent = send(static_cast<SOCKET>(socket), data.data(), chunk, 0);
        if (sent <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// A recv already waiting is not always woken by a shutdown from another thread under wine, so
// the wait is cut into short slices; a socket shut down meanwhile reads as ready, and ended.
// The wait SetReceiveWait gave still bounds the whole.
size_t Receive(TSocket socket, char* buffer, size_t size) {
    const auto s = static_cast<SOCKET>(socket);
    DWORD wait = 0;
    int length = sizeof wait;
    getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&wait), &length);
    const ULONGLONG deadline = GetTickCount64() + wait;
    for (;;) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(s, &ready);
        timeval slice{0, 200 * 1000};
        const int found = select(0, &ready, nullptr, nullptr, &slice);
        if (found < 0)
            return 0;
        if (found == 1)
            break;
        if (wait != 0 && GetTickCount64() >= deadline)
            return 0;
    }
    const int n = recv(s, buffer, static_cast<int>(size), 0);
    return n < 0 ? 0 : static_cast<size_t>(n);
}

void SetReceiveWait(TSocket socket, int seconds) {
    const DWORD wait = static_cast<DWORD>(seconds) * 1000;
    setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_RCVTIMEO,
               reinterpret_cast<const char*>(&wait), sizeof wait);
}

void ShutDownSocket(TSocket socket) {
    shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

void CloseSocket(TSocket socket) {
    closesocket(static_cast<SOCKET>(socket));
}

} // namespace tarn
