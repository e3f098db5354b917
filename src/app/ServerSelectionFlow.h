#pragma once

#include "app/FlowHost.h"
#include "serverlist/GateFrame.h"
#include "serverlist/GateMessage.h"
#include "serverlist/ServerConnect.h"

#include <QAbstractSocket>
#include <QObject>
#include <string>

class QTcpSocket;

namespace tarn {

class TServerInfo;
struct TLauncherState;
struct TServerItem;

// What the server selection needs of the application besides the status line and the window.
class IuServerSelectionHost : public IuFlowHost {
public:
    virtual TServerInfo& ServerInfo() = 0;
    // While the start-up pass runs, server choices of the comboboxes are ignored.
    virtual bool AtCheckVer() const = 0;
};

// Choosing a server and probing its login gate: the tree and combobox choices, the probe
// connection and the gate's conversation on it. Servers are named by their index in the server
// list, so a node never outlives its entry; -1 is a node without a server (a group). Owned by
// the application object, used on its thread.
class TServerSelectionFlow : public QObject {
public:
    TServerSelectionFlow(IuServerSelectionHost& host, TLauncherState& state, QObject* parent);

    void TreeMouseDown(bool onNode, int serverIndex);
    void ConnectServer(bool onNode, int serverIndex);
    void ServerComboboxChange(int serverIndex);
    // Shows the server list in the tree and the comboboxes and picks the default server.
    void ShowServerList();
    // Probes the tree's selected server (the deferred probe of a filled tree).
    void ConnectSelectedServer();
    // Asks for a deferred probe unless a connection stands or is being made.
    void ProbeWhenIdle();
    // Performs a deferred probe that was asked for.
    void ProbeIfPending();
    // The launcher ends: a standing connection is closed first.
    void CloseGate();

    QTcpSocket* ClientSocket() const { return FClientSocket; }
    bool Connected() const { return FConnected; }
    bool TryConnecting() const { return FTryConnecting; }

    // Set when the selected server should be probed once the window runs; ProbeIfPending,
    // on the splash window's tick, performs it.
    bool AutoConnectPending = false;

private:
    void SetButtonsEnabled(bool enabled);
    TServerItem* ServerAt(int index);
    // The common start of a server choice: buttons off, the entry checked (nullptr, with the
    // warning shown, when it cannot be connected), a pending attempt dropped.
    TServerItem* BeginServerChoice(int serverIndex);
    void OpenGateConnection(TServerItem& item, const std::string& address);
    void ClientSocketConnect();
    void ClientSocketDisconnect();
    void ClientSocketError(QAbstractSocket::SocketError error);
    void ClientSocketRead();
    void SendGateFrame(const std::string& payload);
    void HandleGateMessage(const std::string& message);

    IuServerSelectionHost& FHost;
    TLauncherState& FState;
    QTcpSocket* FClientSocket;
    bool FTryConnecting = false;
    bool FConnected = false;
    bool FNeedTokenID = false;
    bool FShowingGateReply = false; // a gate reply's modal box is open
    TServerConnectList FServerConnectList;
    TMessageCoder FMessageCoder;
    TGateReceiver FGateReceiver;
    TGateFrameCounter FCode;
};

} // namespace tarn
