// The login gate's conversation on the probe connection: the handshake and the replies.

#include "app/MainWindowPort.h"
#include "app/ServerSelectionFlow.h"
#include "log/LogText.h"
#include "serverlist/GateHandshake.h"
#include "serverlist/GateReply.h"

#include <QTcpSocket>

namespace tarn {

void TServerSelectionFlow::ClientSocketRead() {
    const std::string received = FClientSocket->readAll().toStdString();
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

void TServerSelectionFlow::SendGateFrame(const std::string& payload) {
    if (FClientSocket->state() != QAbstractSocket::ConnectedState)
        return;
    FClientSocket->write(QByteArray::fromStdString(GateFrame(FCode.Next(), payload)));
}

void TServerSelectionFlow::HandleGateMessage(const std::string& message) {
    const std::optional<TDefaultMessage> header = ParseGateMessage(FMessageCoder, message);
    if (!header)
        return;
    const TGateReply reply = DescribeGateReply(*header);
    IuMainWindow* window = FHost.MainForm();
    if (!reply.Handled || !window)
        return;
    if (!GateReplyActs(reply, window->AwaitsGateReply(reply.Answers), FShowingGateReply)) {
        LogFormat("gate reply %u (%d) answers no pending request: not shown",
                  static_cast<unsigned>(header->Ident), header->Recog);
        return;
    }
    // The box is modal: replies that arrive while it shows are read, and must not stack.
    FShowingGateReply = true;
    window->ShowGateReply(reply);
    FShowingGateReply = false;
}

} // namespace tarn
