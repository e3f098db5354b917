// The probe connection to the chosen server's login gate: opening it, its state and the
// deferred probe of a filled tree.

#include "app/LauncherState.h"
#include "app/MainWindowPort.h"
#include "app/ServerSelectionFlow.h"
#include "serverlist/GateMessage.h"
#include "serverlist/JsonRead.h"
#include "serverlist/ServerItems.h"

#include <QTcpSocket>

namespace tarn {

// The socket is a child of this flow, so it goes with it. The four connections send every
// connection event to the handlers below, which keep FConnected and FTryConnecting in step with
// the socket.
TServerSelectionFlow::TServerSelectionFlow(IuServerSelectionHost& host, TLauncherState& state,
                                           QObject* parent)
    : QObject(parent), FHost(host), FState(state), FClientSocket(new QTcpSocket(this)) {
    connect(FClientSocket, &QTcpSocket::connected, this,
            &TServerSelectionFlow::ClientSocketConnect);
    connect(FClientSocket, &QTcpSocket::disconnected, this,
            &TServerSelectionFlow::ClientSocketDisconnect);
    connect(FClientSocket, &QTcpSocket::errorOccurred, this,
            &TServerSelectionFlow::ClientSocketError);
    connect(FClientSocket, &QTcpSocket::readyRead, this, &TServerSelectionFlow::ClientSocketRead);
}

// Records the chosen server in FState.Server before connecting, so the game start reads that
// server even if the probe fails. An empty key leaves the message coder with the key it already
// had.
void TServerSelectionFlow::OpenGateConnection(TServerItem& item, const std::string& address) {
    item.FActive = true;
    TSelectedServer& selected = FState.Server;
    selected.SelectedServerName = item.DisplayName();
    selected.SelectedServerKey = item.Key();
    if (!item.Key().empty())
        ApplyServerKey(FMessageCoder, item.Key());
    selected.SelectedServerAddress = address;
    selected.SelectedServerPort = item.Port();

    FTryConnecting = true;
    FConnected = false;
    // The flags are set first. Then abort drops any earlier connection at once. FNeedTokenID makes
    // the first data of the new connection count as the gate token again.
    FClientSocket->abort();
    FNeedTokenID = true;
    FHost.Print(TMessageType::mtWaringin, QStringLiteral("正在连接服务器"));
    FClientSocket->connectToHost(QString::fromStdString(address),
                                 static_cast<quint16>(item.Port()));
    // SelectedServerId changes only when Srvid parses as a decimal integer; otherwise the earlier
    // id stays.
    if (auto id = DecimalInteger(item.Srvid()))
        FState.Display.SelectedServerId = *id;
}

void TServerSelectionFlow::ClientSocketConnect() {
    FConnected = true;
    FTryConnecting = false;
    FHost.Print(TMessageType::mtNormal, QStringLiteral("服务器状态良好"));
    SetButtonsEnabled(true);
}

void TServerSelectionFlow::ClientSocketDisconnect() {
    // FConnected tells a connection that was up and dropped apart from one that never opened.
    FHost.Print(TMessageType::mtError,
                FConnected ? QStringLiteral("服务器连接断开") : QStringLiteral("服务器已关闭"));
    FConnected = false;
    FTryConnecting = false;
    FNeedTokenID = true;
    SetButtonsEnabled(false);
}

void TServerSelectionFlow::ClientSocketError(QAbstractSocket::SocketError error) {
    // Clearing FTryConnecting lets ProbeWhenIdle schedule a new probe after any error.
    FTryConnecting = false;
    // A peer that closes an open connection is a disconnect, reported as such.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    const bool unreachable = error == QAbstractSocket::ConnectionRefusedError ||
                             error == QAbstractSocket::SocketTimeoutError ||
                             error == QAbstractSocket::HostNotFoundError;
    FHost.Print(TMessageType::mtError,
                unreachable ? QStringLiteral("无法连接服务器") : QStringLiteral("服务器连接异常"));
    SetButtonsEnabled(false);
}

// Only raises a flag, and only when no connection is open or under way; the probe itself waits for
// a later ProbeIfPending call.
void TServerSelectionFlow::ProbeWhenIdle() {
    if (!FConnected && !FTryConnecting)
        AutoConnectPending = true;
}

void TServerSelectionFlow::ProbeIfPending() {
    if (!AutoConnectPending)
        return;
    // The flag is cleared before connecting, so a second call in a row does not probe twice.
    AutoConnectPending = false;
    ConnectSelectedServer();
}

void TServerSelectionFlow::CloseGate() {
    // Only an open connection is closed; a connect still in progress is left running.
    if (FClientSocket->state() == QAbstractSocket::ConnectedState)
        FClientSocket->close();
}

} // namespace tarn
