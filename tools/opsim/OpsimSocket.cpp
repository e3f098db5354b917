#include "OpsimSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarn {

TSocket BindLoopback(int port, bool listen, int& boundPort, std::string& why) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return kNoSocket;
    }
    const int on = 1;
    // Lets a restarted tool bind a port still held in TIME_WAIT; the result is ignored.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    // getsockname reads back the port actually bound, which is how port 0 turns into the free port
    // reported. The listen backlog is 16.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        (listen && ::listen(fd, 16) != 0)) {
        // errno is read before close, which could overwrite it.
        why = std::strerror(errno);
        close(fd);
        return kNoSocket;
    }
    boundPort = ntohs(address.sin_port);
    return fd;
}

TSocket AcceptConnection(TSocket listener, std::string& peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int fd = accept4(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&address),
                           &length, SOCK_CLOEXEC);
    if (fd < 0) {
        // EINTR, ECONNABORTED and EINVAL (a listener that was shut down) return at once. Other
        // errors, such as running out of descriptors, pause 100 ms so the caller's retry loop does
        // not spin.
        if (errno != EINTR && errno != ECONNABORTED && errno != EINVAL)
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // out of descriptors
        return kNoSocket;
    }
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    peer = std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
    return fd;
}

// Shutting a listener down wakes the blocked accept, which then fails.
void StopListening(TSocket listener) {
    shutdown(static_cast<int>(listener), SHUT_RDWR);
}

bool SendAll(TSocket socket, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = send(static_cast<int>(socket), data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // A send of 0 bytes also counts as failure, which keeps the loop from repeating forever.
        if (sent <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

size_t Receive(TSocket socket, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = recv(static_cast<int>(socket), buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Errors and an expired receive wait both map to 0, the same as a closed peer.
        return n < 0 ? 0 : static_cast<size_t>(n);
    }
}

void SetReceiveWait(TSocket socket, int seconds) {
    // A zero timeval means no timeout.
    timeval wait{seconds, 0};
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

void ShutDownSocket(TSocket socket) {
    shutdown(static_cast<int>(socket), SHUT_RDWR);
}

void CloseSocket(TSocket socket) {
    close(static_cast<int>(socket));
}

} // namespace tarn
