// Choosing a server: the tree and combobox choices and the list they show.

#include "app/LauncherState.h"
#include "app/MainWindowPort.h"
#include "app/ServerListView.h"
#include "app/ServerSelectionFlow.h"
#include "platform/HostAddress.h"
#include "platform/TickCount.h"
#include "serverlist/ServerInfo.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace tarn {
namespace {

// A null item, from an index outside the list, is not connectable, nor is one with an empty host
// or a port of 0 or below.
bool IsConnectable(const TServerItem* item) {
    return item && !item->Host().empty() && item->Port() > 0;
}

} // namespace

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
    // abort drops the pending attempt, so the new choice's connection is the only one being made.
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
    // Endpoints are cached by host: the first choice of a host adds it with that item's port and
    // resolves it once; later choices reuse the stored address without resolving again.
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
    // Already connected to the same address and port: no new connection, the buttons just come
    // back on. A socket without a peer gives an empty address, which never matches.
    const QString standing = FClientSocket->peerAddress().toString();
    if (FConnected && !standing.isEmpty() && standing.toStdString() == endpoint->FIP &&
        FClientSocket->peerPort() == item->Port()) {
        SetButtonsEnabled(true);
        return;
    }
    OpenGateConnection(*item, endpoint->FIP);
}

// Unlike the tree path, this resolves a non-IPv4 host on every change and keeps no endpoint cache;
// during the start-up pass it does nothing.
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

void TServerSelectionFlow::ConnectSelectedServer() {
    if (IuMainWindow* window = FHost.MainForm())
        if (const std::optional<int> node = window->SelectedServerNode())
            ConnectServer(true, *node);
}

void TServerSelectionFlow::ShowServerList() {
    IuMainWindow* window = FHost.MainForm();
    if (!window)
        return;
    TServerListView view =
        ServerListView(FHost.ServerInfo().ServerList(), FState.Display.SelectedServerId);
    window->FillServerComboboxes(view.Nodes);
    if (!window->HasServerTree())
        return;
    // Read before the nodes are moved into the tree, since a moved-from vector's size is not to be
    // relied on.
    const bool empty = view.Nodes.empty();
    window->FillServerTree(std::move(view.Nodes), view.DefaultNode);
    if (empty)
        return;
    SetButtonsEnabled(false);
    // The probe is left to ProbeIfPending on the splash tick and only asked for when the tree is
    // on; a tree an update pass has switched off gets its probe when that pass finishes.
    if (window->ServerTreeEnabled())
        AutoConnectPending = true;
}

} // namespace tarn
