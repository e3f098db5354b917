#include "OpsimGate.h"

#include "OpsimOutput.h"
#include "serverlist/GateFrame.h"
#include "serverlist/GateHandshake.h"
#include "text/Hex.h"

namespace tarn {
namespace {

// A handshake answer is about 130 characters; a peer that sends far more, or nothing for this
// long, is not a launcher.
constexpr size_t kMaxAnswerBytes = 4096;
constexpr int kAnswerWaitSeconds = 30;

// What a peer sent, printable on one output line: other bytes as \xNN, at most 256 shown.
std::string PrintableBytes(std::string_view bytes) {
    constexpr size_t kShown = 256;
    std::string text;
    for (const char c : bytes.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            text += c;
        } else {
            text += "\\x" + HexText(std::string_view(&c, 1));
        }
    }
    if (bytes.size() > kShown)
        text += "...";
    return text;
}

// The answer frame's payload ("digit + answer"); empty when none arrived in time.
std::string ReceiveAnswer(TSocket fd) {
    SetReceiveWait(fd, kAnswerWaitSeconds);
    TGateReceiver receiver;
    char buffer[512];
    for (size_t total = 0; total <= kMaxAnswerBytes;) {
        const size_t n = Receive(fd, buffer, sizeof buffer);
        if (n == 0)
            return {};
        total += n;
        std::vector<std::string> messages = receiver.Feed({buffer, n});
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
    std::string reason;
    FListenFd = BindLoopback(FSpec.Port, FSpec.Mode != TOpsimGateMode::Refuse, FPort, reason);
    if (FListenFd == kNoSocket) {
        why = "gate " + FSpec.Name + ": cannot listen on 127.0.0.1:" + std::to_string(FSpec.Port) +
              " (" + reason + ")";
        return false;
    }
    if (FSpec.Mode != TOpsimGateMode::Refuse)
        FAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void TOpsimGate::Stop() {
    if (FListenFd == kNoSocket)
        return;
    FStopping = true;
    StopListening(FListenFd);
    if (FAcceptThread.joinable())
        FAcceptThread.join();
    {
        std::lock_guard lock(FMutex);
        for (const auto& connection : FConnections)
            ShutDownSocket(connection->Fd);
    }
    for (const auto& connection : FConnections) {
        connection->Thread.join();
        CloseSocket(connection->Fd);
    }
    FConnections.clear();
    CloseSocket(FListenFd);
    FListenFd = kNoSocket;
}

void TOpsimGate::AcceptLoop() {
    while (!FStopping) {
        std::string peerText;
        const TSocket fd = AcceptConnection(FListenFd, peerText);
        if (fd == kNoSocket)
            continue;
        if (FStopping) {
            CloseSocket(fd);
            break;
        }
        ReapFinished();
        if (FSpec.Mode == TOpsimGateMode::Close) {
            CloseSocket(fd);
            Print(peerText, "closed at once");
            continue;
        }
        std::lock_guard lock(FMutex);
        if (FConnections.size() >= kMaxConnections) {
            CloseSocket(fd);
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
            ShutDownSocket(served.Fd);
            served.Done = true;
        });
    }
}

void TOpsimGate::Serve(TConnection& connection) {
    const TSocket fd = connection.Fd;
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
    for (size_t n; (n = Receive(fd, buffer, sizeof buffer)) > 0;)
        Print(connection.Peer,
              "received " + std::to_string(n) + " bytes: " + PrintableBytes({buffer, n}));
    if (!FStopping)
        Print(connection.Peer, "closed by the peer");
}

void TOpsimGate::ReapFinished() {
    std::lock_guard lock(FMutex);
    for (auto it = FConnections.begin(); it != FConnections.end();) {
        if ((*it)->Done) {
            (*it)->Thread.join();
            CloseSocket((*it)->Fd);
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
