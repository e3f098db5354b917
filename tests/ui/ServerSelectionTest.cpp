// Filling the server tree and probing the chosen server's gate, against a real TCP server on
// 127.0.0.1 that speaks the gate's side of the handshake.

#include "ModalBoxes.h"
#include "SkinTestSupport.h"
#include "app/ClientApp.h"
#include "app/LocalSettings.h"
#include "serverlist/GateFrame.h"
#include "serverlist/GateHandshake.h"
#include "serverlist/GateMessage.h"
#include "ui/MainForm.h"
#include "ui/controls/Labels.h"
#include "ui/controls/TreeView.h"
#include "ui/dialogs/FrmGetBackPwd.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarn {
namespace {

using test::Component;

// A gate on 127.0.0.1: sends a framed token on every connection, keeps what comes back.
class TTestGate : public QObject {
public:
    // With closeAtOnce set, each accepted peer is dropped at once; this gives the
    // closed-connection case its status. Otherwise each peer gets a fresh token framed as '#'
    // payload '!', and everything it writes back is appended to Received.
    explicit TTestGate(bool closeAtOnce = false) {
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this, closeAtOnce] {
            QTcpSocket* peer = FServer.nextPendingConnection();
            // This counts every accepted peer, including ones dropped at once; tests expect 1 to
            // show that a reselection opened no second connection.
            ++Connections;
            if (closeAtOnce) {
                peer->disconnectFromHost();
                return;
            }
            // Only the latest peer is kept, and AGateReplyShowsItsMessage writes the gate's reply
            // through it.
            Last = peer;
            Token = MakeGateToken();
            peer->write(QByteArray::fromStdString("#" + Token.Payload + "!"));
            QObject::connect(peer, &QTcpSocket::readyRead, this,
                             [this, peer] { Received += peer->readAll().toStdString(); });
        });
        // Port 0 is the default, so the system picks a free loopback port; Port() is only
        // meaningful after this call, so servers are added after the gate is built.
        FServer.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return FServer.serverPort(); }

    QTcpServer FServer;
    QTcpSocket* Last = nullptr;
    TGateToken Token;
    std::string Received;
    int Connections = 0;
};

class ServerSelection : public ::testing::Test {
protected:
    // Status() and StartEnabled() find "info" and "start" by name and dereference them unchecked,
    // so the skin must contain both.
    void SetUp() override {
        FForm.LoadFromComponentStream(skin::WriteComponentStream(
            Component("TMainForm", "MainForm", {},
                      {Component("TuTreeView", "tree"), Component("TuInfLable", "info"),
                       Component("TuStartBtton", "start")})));
        FApp.SetMainForm(&FForm);
    }

    // In these tests the index given to ConnectServer follows the order of AddServer calls, so 0
    // is the first server added.
    TServerItem& AddServer(const std::string& group, const std::string& name, int port,
                           const std::string& id = "", const std::string& host = "127.0.0.1") {
        TServerItem& item = FApp.ServerInfo().ServerList().Add();
        item.FGroupName = group;
        item.FDisplayName = name;
        item.FHost = host;
        item.FPort = port;
        item.Fsrvid = id;
        return item;
    }
    QString Status() { return FForm.findChild<QLabel*>("info")->text(); }
    bool StartEnabled() { return FForm.findChild<QWidget*>("start")->isEnabled(); }
    // qWaitFor keeps the event loop running, so socket signals are delivered while the label is
    // polled for up to 5 s.
    bool WaitForStatus(const QString& text) {
        return QTest::qWaitFor([&] { return Status() == text; }, 5000);
    }

    TuClientApp FApp{"/nonexistent/launcher"};
    // FForm is declared after FApp, so it is destroyed first and never outlives the app it holds.
    TMainForm FForm{FApp, nullptr};
};

TEST_F(ServerSelection, TreeShowsGroupsAndSelectsTheSavedServer) {
    AddServer("电信一区", "一服", 7001, "3");
    // FState 2 is what produces the "-畅通" suffix on this row's text.
    AddServer("电信一区", "二服", 7002, "7").FState = 2;
    AddServer("联通二区", "三服", 7003, "7");
    AddServer("电信一区", "四服", 7004, "9");
    FApp.State().Display.SelectedServerId = 7;
    FApp.LoadGameList();

    auto* tree = FForm.findChild<TuTreeView*>("tree");
    const QAbstractItemModel& nodes = *tree->model();
    ASSERT_EQ(nodes.rowCount(), 2);
    const QModelIndex group = nodes.index(0, 0);
    EXPECT_EQ(group.data().toString(), "电信一区");
    // Trace: 一服, 二服 and 四服 share 电信一区 and form one node, and 三服 forms the second, so there are 2
    // top rows and 3 children.
    ASSERT_EQ(nodes.rowCount(group), 3); // equal group names joined
    EXPECT_EQ(nodes.index(1, 0, group).data().toString(), "二服-畅通");
    // Id 7 belongs to both 二服 and 三服, and 三服 was added later.
    EXPECT_EQ(tree->currentIndex().data().toString(), "三服"); // the last entry with the saved id
    EXPECT_TRUE(FApp.ServerSelection().AutoConnectPending);
    EXPECT_FALSE(StartEnabled());

    FApp.State().Display.SelectedServerId = 0;
    FApp.LoadGameList();
    EXPECT_EQ(tree->currentIndex().data().toString(), "一服"); // none saved: the first server
}

// A server list that arrives while the start-up pass runs has its default server selected (and
// so drawn bold); the player's click on another one is refused until the pass is over.
TEST_F(ServerSelection, TheDefaultServerIsSelectedWhileThePlayersChoiceWaits) {
    AddServer("电信一区", "一服", 7001, "3");
    AddServer("电信一区", "二服", 7002, "7");
    // The list must arrive during the start-up pass, so the test checks that the pass is running
    // before loading the list.
    ASSERT_TRUE(FApp.AtCheckVer());
    FApp.LoadGameList();
    // The form must be shown so that visualRect gives real geometry for the click below.
    FForm.show();
    auto* tree = FForm.findChild<TuTreeView*>("tree");
    const QModelIndex group = tree->model()->index(0, 0);
    const QModelIndex first = tree->model()->index(0, 0, group);
    const QModelIndex second = tree->model()->index(1, 0, group);
    EXPECT_TRUE(tree->selectionModel()->isSelected(first));

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(second).center());
    EXPECT_TRUE(tree->selectionModel()->isSelected(first));
    EXPECT_FALSE(tree->selectionModel()->isSelected(second));
}

TEST_F(ServerSelection, HandshakeEnablesTheButtonsAndAGroupPressKeepsTheConnection) {
    TTestGate gate;
    AddServer("本地", "网关", gate.Port(), "12");
    FApp.ServerSelection().ConnectServer(true, 0);
    // The status is read before any event loop runs, so ConnectServer must set "connecting"
    // synchronously.
    EXPECT_EQ(Status(), "正在连接服务器");
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));
    EXPECT_TRUE(StartEnabled());
    EXPECT_EQ(FApp.State().Display.SelectedServerId, 12);
    // The launcher answers the token in a frame with the digit 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Received.size() > 2; }, 5000));
    // Received has the form "#0" + answer + "!". For "#0abc!" (size 6), substr(2, 3) gives "abc".
    EXPECT_EQ(gate.Received.substr(0, 2), "#0");
    EXPECT_TRUE(
        CheckGateAnswer(gate.Token.Token, gate.Received.substr(2, gate.Received.size() - 3)));

    // A group node clears the choice and disables start, but the open socket is kept.
    FApp.ServerSelection().ConnectServer(true, -1); // a group node
    EXPECT_EQ(Status(), "请选择服务器...");
    EXPECT_FALSE(StartEnabled());
    EXPECT_TRUE(FApp.ServerSelection().Connected());
    FApp.ServerSelection().ConnectServer(true, 0); // the standing connection: no new one
    EXPECT_TRUE(StartEnabled());
    EXPECT_EQ(gate.Connections, 1);
}

TEST_F(ServerSelection, SameHostOnAnotherPortOpensANewConnection) {
    TTestGate first, second;
    AddServer("本地", "一", first.Port());
    AddServer("本地", "二", second.Port());
    FApp.ServerSelection().ConnectServer(true, 0);
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));
    FApp.ServerSelection().ConnectServer(true, 1);
    EXPECT_EQ(Status(), "正在连接服务器");
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));
    EXPECT_EQ(second.Connections, 1);
    EXPECT_EQ(FApp.ServerSelection().ClientSocket()->peerPort(), second.Port());
}

TEST_F(ServerSelection, RefusedAndClosedConnectionsDisableTheButtons) {
    // Listening and then closing gives a port that was just free, so a connection to it is
    // refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    TTestGate closing(true);
    AddServer("本地", "关闭的", refusedPort);
    AddServer("本地", "断开的", closing.Port());
    // The .invalid top-level name is reserved and never resolves, so the lookup fails.
    AddServer("本地", "无地址", 7000, "", "no-such-host.invalid");

    FApp.ServerSelection().ConnectServer(true, 0);
    EXPECT_TRUE(WaitForStatus("无法连接服务器"));
    EXPECT_FALSE(StartEnabled());

    FApp.ServerSelection().ConnectServer(true, 1);
    EXPECT_TRUE(WaitForStatus("服务器连接断开"));
    EXPECT_FALSE(StartEnabled());

    FApp.ServerSelection().ConnectServer(true, 2);
    EXPECT_TRUE(WaitForStatus("无法连接服务器"));
}

TEST_F(ServerSelection, AGateReplyShowsItsMessage) {
    TTestGate gate;
    AddServer("本地", "网关", gate.Port());
    FApp.ServerSelection().ConnectServer(true, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Received.size() > 2; }, 5000));
    // The recovery dialog has sent its request and waits for the gate's answer.
    FApp.ShowGetBackPwd();
    auto* dialog = FForm.findChild<TfrmGetBackPwd*>();
    ASSERT_NE(dialog, nullptr);
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        edit->setText("x");
    dialog->findChild<QPushButton*>("btnOK")->click();
    TMessageCoder coder;
    // The encoded header alone is the whole reply; the gate must put it between '#' and '!'.
    const std::string header = coder.EncodeMessage({-1, 509, 0, 0, 0});
    // The reply box is modal: it is answered once it shows.
    test::TModalBoxAnswerer answerer(20);
    // Split across two writes: the frame is joined before it is read.
    gate.Last->write(QByteArray::fromStdString("junk#" + header.substr(0, 10)));
    gate.Last->flush();
    // The pause lets the first part be read on its own before the rest arrives.
    QTest::qWait(50);
    gate.Last->write(QByteArray::fromStdString(header.substr(10) + "!"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answerer.Last().isEmpty(); }, 5000));
    EXPECT_EQ(answerer.Last(), "提示信息|问题答案不正确！！！");
}

} // namespace
} // namespace tarn
