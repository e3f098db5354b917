#include "support/TestSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tarn::test {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

} // namespace

// A bind without listen holds the port while any connect to it is refused.
TRefusedPort::TRefusedPort() : FSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (FSocket < 0 ||
        bind(static_cast<int>(FSocket), reinterpret_cast<sockaddr*>(&address), sizeof address) !=
            0 ||
        getsockname(static_cast<int>(FSocket), reinterpret_cast<sockaddr*>(&address), &length) !=
            0) {
        // The socket is closed here because a constructor that throws never reaches its
        // destructor.
        if (FSocket >= 0)
            close(static_cast<int>(FSocket));
        throw std::runtime_error("cannot bind a loopback port");
    }
    FPort = ntohs(address.sin_port);
}

TRefusedPort::~TRefusedPort() {
    close(static_cast<int>(FSocket));
}

TTcpConnection::TTcpConnection(int port) : FSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in address = Loopback(port);
    FConnected =
        FSocket >= 0 && connect(static_cast<int>(FSocket),
                                reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // errno is read straight after connect; only ECONNREFUSED counts as refused, and any other
    // failure leaves both flags false.
    FRefused = !FConnected && errno == ECONNREFUSED;
    // The timeout bounds each recv in Read: {20, 0} is 20 seconds and 0 microseconds.
    timeval wait{20, 0};
    setsockopt(static_cast<int>(FSocket), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

TTcpConnection::~TTcpConnection() {
    if (FSocket >= 0)
        close(static_cast<int>(FSocket));
}

std::string TTcpConnection::Read() const {
    char buffer[4096];
    const ssize_t n = recv(static_cast<int>(FSocket), buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool TTcpConnection::Send(const std::string& data) const {
    // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; a partial send counts as
    // failure.
    return send(static_cast<int>(FSocket), data.data(), data.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(data.size());
}

} // namespace tarn::test
