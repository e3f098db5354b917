// Choosing a server and probing its login gate.

#include "app/LocalSettings.h"
#include "app/MainWindowPort.h"
#include "app/ServerListView.h"
#include "app/ServerSelectionFlow.h"
#include "log/LogText.h"
#include "platform/HostAddress.h"
#include "platform/TickCount.h"
#include "serverlist/JsonRead.h"
#include "serverlist/ServerInfo.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace tarn {
namespace {

bool IsConnectable(const TServerItem* item) {
    return item && !item->Host().empty() && item->Port() > 0;
}

} // namespace

TServerSelectionFlow::TServerSelectionFlow(IuServerSelectionHost& host, QObject* parent)
    : QObject(parent), FHost(host), FClientSocket(new QTcpSocket(this)) {
    connect(FClientSocket, &QTcpSocket::connected, this,
            &TServerSelectionFlow::ClientSocketConnect);
    connect(FClientSocket, &QTcpSocket::disconnected, this,
            &TServerSelectionFlow::ClientSocketDisconnect);
    connect(FClientSocket, &QTcpSocket::errorOccurred, this,
            &TServerSelectionFlow::ClientSocketError);
    connect(FClientSocket, &QTcpSocket::readyRead, this, &TServerSelectionFlow::ClientSocketRead);
}

void TServerSelectionFlow::SetButtonsEnabled(bool enabled) {
    if (IuMainWindow* window = FHost.MainForm())
        window->SetButtonsEnabled(enabled);
}

TServerItem* TServerSelectionFlow::ServerAt(int index) {
    TServerList& list = FHost.ServerInfo().ServerList();
    if (index < 0 || static_cast<size_t>(index) >= list.Count())
        return nullptr;
    return &list.Items(static_cast<size_t>(index));
}

void TServerSelectionFlow::TreeMouseDown(bool onNode, int serverIndex) {
    if (onNode)
        ConnectServer(true, serverIndex);
}

TServerItem* TServerSelectionFlow::BeginServerChoice(int serverIndex) {
    SetButtonsEnabled(false);
    TServerItem* item = ServerAt(serverIndex);
    if (!IsConnectable(item)) {
        FHost.Print(TMessageType::mtWaringin, QStringLiteral("请选择服务器..."));
        return nullptr;
    }
    if (FTryConnecting)
        FClientSocket->abort();
    return item;
}

void TServerSelectionFlow::ConnectServer(bool onNode, int serverIndex) {
    if (!onNode)
        return;
    TServerItem* item = BeginServerChoice(serverIndex);
    if (!item)
        return;
    TServerConnectInfo* endpoint = FServerConnectList.GetServer(item->Host());
    if (!endpoint) {
        endpoint = &FServerConnectList.AddDomain(item->Host());
        endpoint->FPort = item->Port();
    }
    if (endpoint->FIP.empty()) {
        endpoint->FIP = ResolveHostAddress(item->Host());
        endpoint->FConnect = true;
        endpoint->FLastConnect = static_cast<uint32_t>(TickCountMs());
        item->FIP = item->Host();
    }
    const QString standing = FClientSocket->peerAddress().toString();
    if (FConnected && !standing.isEmpty() && standing.toStdString() == endpoint->FIP &&
        FClientSocket->peerPort() == item->Port()) {
        SetButtonsEnabled(true);
        return;
    }
    OpenGateConnection(*item, endpoint->FIP);
}

void TServerSelectionFlow::ServerComboboxChange(int serverIndex) {
    if (FHost.AtCheckVer())
        return;
    TServerItem* item = BeginServerChoice(serverIndex);
    if (!item)
        return;
    std::string address = item->Host();
    if (!IsIPv4Text(address))
        address = ResolveHostAddress(address);
    OpenGateConnection(*item, address);
}

void TServerSelectionFlow::OpenGateConnection(TServerItem& item, const std::string& address) {
    item.FActive = true;
    TSelectedServer& selected = SelectedServer();
    selected.SelectedServerName = item.DisplayName();
    selected.SelectedServerKey = item.Key();
    if (!item.Key().empty())
        ApplyServerKey(FMessageCoder, item.Key());
    selected.SelectedServerAddress = address;
    selected.SelectedServerPort = item.Port();

    FTryConnecting = true;
    FConnected = false;
    FClientSocket->abort();
    FNeedTokenID = true;
    FHost.Print(TMessageType::mtWaringin, QStringLiteral("正在连接服务器"));
    FClientSocket->connectToHost(QString::fromStdString(address),
                                 static_cast<quint16>(item.Port()));
    if (auto id = DecimalInteger(item.Srvid()))
        DisplayState().SelectedServerId = *id;
}

void TServerSelectionFlow::ClientSocketConnect() {
    FConnected = true;
    FTryConnecting = false;
    FHost.Print(TMessageType::mtNormal, QStringLiteral("服务器状态良好"));
    SetButtonsEnabled(true);
}

void TServerSelectionFlow::ClientSocketDisconnect() {
    FHost.Print(TMessageType::mtError,
                FConnected ? QStringLiteral("服务器连接断开") : QStringLiteral("服务器已关闭"));
    FConnected = false;
    FTryConnecting = false;
    FNeedTokenID = true;
    SetButtonsEnabled(false);
}

void TServerSelectionFlow::ClientSocketError(QAbstractSocket::SocketError error) {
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

void TServerSelectionFlow::ConnectSelectedServer() {
    if (IuMainWindow* window = FHost.MainForm())
        if (const std::optional<int> node = window->SelectedServerNode())
            ConnectServer(true, *node);
}

void TServerSelectionFlow::ProbeWhenIdle() {
    if (!FConnected && !FTryConnecting)
        AutoConnectPending = true;
}

void TServerSelectionFlow::CloseGate() {
    if (FClientSocket->state() == QAbstractSocket::ConnectedState)
        FClientSocket->close();
}

void TServerSelectionFlow::ShowServerList() {
    IuMainWindow* window = FHost.MainForm();
    if (!window)
        return;
    TServerListView view =
        ServerListView(FHost.ServerInfo().ServerList(), DisplayState().SelectedServerId);
    window->FillServerComboboxes(view.Nodes);
    if (!window->HasServerTree())
        return;
    const bool empty = view.Nodes.empty();
    window->FillServerTree(std::move(view.Nodes), view.DefaultNode);
    if (empty)
        return;
    SetButtonsEnabled(false);
    if (window->ServerTreeEnabled())
        AutoConnectPending = true;
}

} // namespace tarn
