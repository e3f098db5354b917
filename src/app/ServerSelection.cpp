// Choosing a server and probing its login gate.

#include "app/ClientApp.h"
#include "app/LocalSettings.h"
#include "app/MainWindowPort.h"
#include "app/ServerListView.h"
#include "log/LogText.h"
#include "platform/HostAddress.h"
#include "platform/TickCount.h"
#include "serverlist/JsonRead.h"
#include "serverlist/ServerGrouping.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <unordered_map>

namespace tarn {
namespace {

bool IsConnectable(const TServerItem* item) {
    return item && !item->Host().empty() && item->Port() > 0;
}

std::string NodeText(const TServerItem& item) {
    return item.DisplayName() + item.StateText();
}

} // namespace

TServerListView ServerListView(const TServerList& list, int32_t savedServerId) {
    std::unordered_map<const TServerItem*, int> indexOf;
    indexOf.reserve(list.Count());
    for (size_t i = 0; i < list.Count(); ++i)
        indexOf[&list.Items(i)] = static_cast<int>(i);

    TServerListView view;
    const std::vector<TServerTreeEntry> entries = GroupServersByName(list);
    view.Nodes.reserve(entries.size());
    for (const TServerTreeEntry& entry : entries) {
        if (entry.IsGroupHeader) {
            view.Nodes.push_back({true, entry.GroupName, -1, true});
            continue;
        }
        const int index = indexOf.at(entry.Item);
        view.Nodes.push_back({false, NodeText(*entry.Item), index, entry.Item->FActive});
        const bool isDefault = savedServerId == 0
                                   ? view.DefaultNode < 0
                                   : DecimalInteger(entry.Item->Srvid()) == savedServerId;
        if (isDefault)
            view.DefaultNode = static_cast<int>(view.Nodes.size()) - 1;
    }
    return view;
}

TServerItem* TuClientApp::ServerAt(int index) {
    TServerList& list = FServerInfo->ServerList();
    if (index < 0 || static_cast<size_t>(index) >= list.Count())
        return nullptr;
    return &list.Items(static_cast<size_t>(index));
}

void TuClientApp::TreeMouseDown(bool onNode, int serverIndex) {
    if (onNode)
        ConnectServer(true, serverIndex);
}

TServerItem* TuClientApp::BeginServerChoice(int serverIndex) {
    SetButtonsEnabled(false);
    TServerItem* item = ServerAt(serverIndex);
    if (!IsConnectable(item)) {
        Print(TMessageType::mtWaringin, QStringLiteral("请选择服务器..."));
        return nullptr;
    }
    if (FTryConnecting)
        FClientSocket->abort();
    return item;
}

void TuClientApp::ConnectServer(bool onNode, int serverIndex) {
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

void TuClientApp::ServerComboboxChange(int serverIndex) {
    if (FAtCheckVer)
        return;
    TServerItem* item = BeginServerChoice(serverIndex);
    if (!item)
        return;
    std::string address = item->Host();
    if (!IsIPv4Text(address))
        address = ResolveHostAddress(address);
    OpenGateConnection(*item, address);
}

void TuClientApp::OpenGateConnection(TServerItem& item, const std::string& address) {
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
    Print(TMessageType::mtWaringin, QStringLiteral("正在连接服务器"));
    FClientSocket->connectToHost(QString::fromStdString(address),
                                 static_cast<quint16>(item.Port()));
    if (auto id = DecimalInteger(item.Srvid()))
        DisplayState().SelectedServerId = *id;
}

void TuClientApp::ClientSocketConnect() {
    FConnected = true;
    FTryConnecting = false;
    Print(TMessageType::mtNormal, QStringLiteral("服务器状态良好"));
    SetButtonsEnabled(true);
}

void TuClientApp::ClientSocketDisconnect() {
    Print(TMessageType::mtError,
          FConnected ? QStringLiteral("服务器连接断开") : QStringLiteral("服务器已关闭"));
    FConnected = false;
    FTryConnecting = false;
    FNeedTokenID = true;
    SetButtonsEnabled(false);
}

void TuClientApp::ClientSocketError(QAbstractSocket::SocketError error) {
    FTryConnecting = false;
    // A peer that closes an open connection is a disconnect, reported as such.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    const bool unreachable = error == QAbstractSocket::ConnectionRefusedError ||
                             error == QAbstractSocket::SocketTimeoutError ||
                             error == QAbstractSocket::HostNotFoundError;
    Print(TMessageType::mtError,
          unreachable ? QStringLiteral("无法连接服务器") : QStringLiteral("服务器连接异常"));
    SetButtonsEnabled(false);
}

void TuClientApp::LoadGameList() {
    if (!FMainForm)
        return;
    const QString notice = FMainForm->WebBrowserStartAddress();
    if (!notice.isEmpty())
        LoadWebPage(notice);

    TServerListView view =
        ServerListView(FServerInfo->ServerList(), DisplayState().SelectedServerId);
    FMainForm->FillServerComboboxes(view.Nodes);
    if (!FMainForm->HasServerTree())
        return;
    const bool empty = view.Nodes.empty();
    FMainForm->FillServerTree(std::move(view.Nodes), view.DefaultNode);
    if (empty)
        return;
    SetButtonsEnabled(false);
    if (FMainForm->ServerTreeEnabled())
        AutoConnectPending = true;
}

} // namespace tarn
