// The login gate's conversation on the probe connection: the handshake and the replies.

#include "app/ClientApp.h"
#include "app/MainWindowPort.h"
#include "log/LogText.h"
#include "serverlist/GateHandshake.h"
#include "serverlist/GateReply.h"

#include <QTcpSocket>

namespace tarn {

void TuClientApp::ClientSocketRead() {
    const QByteArray data = FClientSocket->readAll();
    const std::string received(data.constData(), static_cast<size_t>(data.size()));
    if (FNeedTokenID) {
        // The first data of a connection is the token; one that does not decode leaves the
        // handshake pending, and the next data are taken as the token again.
        if (received.size() < 2)
            return;
        auto token = DecodeGateToken(std::string_view(received).substr(1, received.size() - 2));
        if (!token) {
            LogText("gate token not readable");
            return;
        }
        SendGateFrame(EncodeGateAnswer(*token));
        FNeedTokenID = false;
        return;
    }
    for (const std::string& message : FGateReceiver.Feed(received))
        HandleGateMessage(message);
}

void TuClientApp::SendGateFrame(const std::string& payload) {
    if (FClientSocket->state() != QAbstractSocket::ConnectedState)
        return;
    const std::string frame = GateFrame(FCode.Next(), payload);
    FClientSocket->write(frame.data(), static_cast<qint64>(frame.size()));
}

void TuClientApp::HandleGateMessage(const std::string& message) {
    const std::optional<TDefaultMessage> header = ParseGateMessage(FMessageCoder, message);
    if (!header)
        return;
    const TGateReply reply = DescribeGateReply(*header);
    if (!reply.Handled || !FMainForm)
        return;
    if (!GateReplyActs(reply, FMainForm->AwaitsGateReply(reply.Answers), FShowingGateReply)) {
        LogFormat("gate reply %u (%d) answers no pending request: not shown",
                  static_cast<unsigned>(header->Ident), header->Recog);
        return;
    }
    // The box is modal: replies that arrive while it shows are read, and must not stack.
    FShowingGateReply = true;
    FMainForm->ShowGateReply(reply);
    FShowingGateReply = false;
}

} // namespace tarn
