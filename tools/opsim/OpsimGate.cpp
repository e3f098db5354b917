#include "OpsimGate.h"

#include "OpsimOutput.h"
#include "serverlist/GateFrame.h"
#include "serverlist/GateHandshake.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarn {
namespace {

// A handshake answer is about 130 characters; a peer that sends far more, or nothing for this
// long, is not a launcher.
constexpr size_t kMaxAnswerBytes = 4096;
constexpr time_t kAnswerWaitSeconds = 30;

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// Bytes from the peer; 0 when it closed, the wait ran out or the gate stops.
ssize_t Receive(int fd, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = recv(fd, buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? 0 : n;
    }
}

void SetReceiveWait(int fd, time_t seconds) {
    timeval wait{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

// What a peer sent, printable on one output line: other bytes as \xNN, at most 256 shown.
std::string PrintableBytes(std::string_view bytes) {
    constexpr size_t kShown = 256;
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            text += c;
        } else {
            text += "\\x";
            text += kDigits[byte >> 4];
            text += kDigits[byte & 15];
        }
    }
    if (bytes.size() > kShown)
        text += "...";
    return text;
}

std::string PeerText(const sockaddr_in& address) {
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
}

// The answer frame's payload ("digit + answer"); empty when none arrived in time.
std::string ReceiveAnswer(int fd) {
    SetReceiveWait(fd, kAnswerWaitSeconds);
    TGateReceiver receiver;
    char buffer[512];
    for (size_t total = 0; total <= kMaxAnswerBytes;) {
        const ssize_t n = Receive(fd, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        total += static_cast<size_t>(n);
        std::vector<std::string> messages = receiver.Feed({buffer, static_cast<size_t>(n)});
        if (!messages.empty())
            return messages.front();
    }
    return {};
}

} // namespace

TOpsimGate::TOpsimGate(TOpsimGateSpec spec) : FSpec(std::move(spec)) {}

TOpsimGate::~TOpsimGate() {
    Stop();
}

bool TOpsimGate::Start(std::string& why) {
    FListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListenFd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    setsockopt(FListenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(FSpec.Port));
    socklen_t length = sizeof address;
    if (bind(FListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(FListenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        (FSpec.Mode != TOpsimGateMode::Refuse && listen(FListenFd, 16) != 0)) {
        why = "gate " + FSpec.Name + ": cannot listen on 127.0.0.1:" + std::to_string(FSpec.Port) +
              " (" + std::strerror(errno) + ")";
        close(FListenFd);
        FListenFd = -1;
        return false;
    }
    FPort = ntohs(address.sin_port);
    // A bound socket that does not listen makes the system refuse every connection to it.
    if (FSpec.Mode != TOpsimGateMode::Refuse)
        FAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void TOpsimGate::Stop() {
    if (FListenFd < 0)
        return;
    FStopping = true;
    // Wakes the blocked accept.
    shutdown(FListenFd, SHUT_RDWR);
    if (FAcceptThread.joinable())
        FAcceptThread.join();
    {
        std::lock_guard lock(FMutex);
        for (const auto& connection : FConnections)
            shutdown(connection->Fd, SHUT_RDWR);
    }
    for (const auto& connection : FConnections) {
        connection->Thread.join();
        close(connection->Fd);
    }
    FConnections.clear();
    close(FListenFd);
    FListenFd = -1;
}

void TOpsimGate::AcceptLoop() {
    while (!FStopping) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd =
            accept4(FListenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            if (!FStopping && errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(100)); // out of descriptors
            continue;
        }
        const std::string peerText = PeerText(peer);
        if (FStopping) {
            close(fd);
            break;
        }
        ReapFinished();
        if (FSpec.Mode == TOpsimGateMode::Close) {
            close(fd);
            Print(peerText, "closed at once");
            continue;
        }
        std::lock_guard lock(FMutex);
        if (FConnections.size() >= kMaxConnections) {
            close(fd);
            Print(peerText, "closed: too many connections");
            continue;
        }
        auto connection = std::make_unique<TConnection>();
        connection->Fd = fd;
        connection->Peer = peerText;
        TConnection& served = *connection;
        FConnections.push_back(std::move(connection));
        served.Thread = std::thread([this, &served] {
            Serve(served);
            // Ends the connection now; the descriptor itself is closed when the thread is reaped,
            // so that its number cannot be reused while Stop may still shut it down.
            shutdown(served.Fd, SHUT_RDWR);
            served.Done = true;
        });
    }
}

void TOpsimGate::Serve(TConnection& connection) {
    const int fd = connection.Fd;
    const TGateToken token = MakeGateToken();
    if (!SendAll(fd, "#" + token.Payload + "!")) {
        Print(connection.Peer, "gone before the token was sent");
        return;
    }
    const std::string answer = ReceiveAnswer(fd);
    if (answer.empty()) {
        Print(connection.Peer, "no handshake answer; closed");
        return;
    }
    const bool digit = answer[0] >= '0' && answer[0] <= '9';
    if (!digit || !CheckGateAnswer(token.Token, answer.substr(1))) {
        Print(connection.Peer, "wrong handshake answer; closed");
        return;
    }
    const TMessageCoder coder;
    size_t sent = 0;
    for (const TOpsimGateReply& reply : FSpec.Replies)
        if (SendAll(fd, "#" + coder.EncodeMessage(reply.Header) + reply.Body + "!"))
            ++sent;
    Print(connection.Peer, "handshake answered (frame digit " + answer.substr(0, 1) + "), " +
                               std::to_string(sent) + " replies sent");
    // The launcher sends nothing more after its answer; whatever comes is shown, so that a
    // tester sees what a launcher would say to the gate.
    SetReceiveWait(fd, 0);
    char buffer[512];
    for (ssize_t n; (n = Receive(fd, buffer, sizeof buffer)) > 0;)
        Print(connection.Peer, "received " + std::to_string(n) +
                                   " bytes: " + PrintableBytes({buffer, static_cast<size_t>(n)}));
    if (!FStopping)
        Print(connection.Peer, "closed by the peer");
}

void TOpsimGate::ReapFinished() {
    std::lock_guard lock(FMutex);
    for (auto it = FConnections.begin(); it != FConnections.end();) {
        if ((*it)->Done) {
            (*it)->Thread.join();
            close((*it)->Fd);
            it = FConnections.erase(it);
        } else {
            ++it;
        }
    }
}

void TOpsimGate::Print(const std::string& peer, const std::string& what) const {
    PrintOpsimLine("gate " + FSpec.Name + " " + peer + ": " + what);
}

} // namespace tarn
