// The list service and the login gates failing under the real application object and main
// window, served by tarn-opsim. What must hold: the tree shows the servers of whichever route
// answered (or of the last good list), the status line tells the player each fallback as it is
// taken, and a failed gate leaves the launcher able to probe the next one.

#include "app/ClientApp.h"
#include "config/AppendedData.h"
#include "opsim/OpsimProcess.h"
#include "platform/UserFolders.h"
#include "serverlist/ListRetrieval.h"
#include "serverlist/ServerListCache.h"
#include "ui/MainForm.h"
#include "ui/SkinTestSupport.h"
#include "ui/controls/Labels.h"
#include "ui/controls/TreeView.h"
#include "ui/dialogs/FrmGetBackPwd.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace tarn {
namespace {

using nlohmann::json;
using test::Component;

constexpr char kTitle[] = "FaultListTest";

json ModList(const std::string& name) {
    return {{"resURL", "{http}/res/"},
            {"resVer", "1.0.0"},
            {"refer", name},
            {"customData", {{"isEncrypt", 0}}},
            {"modData",
             {{{"id", "1"},
               {"name", name},
               {"srvlist", "{http}/gsl/main/" + name + "/gsl/auth/server_list_auth"},
               {"winURL", "{http}/client/"}}}}};
}

json ServerList(const std::string& server) {
    return {{"srvRoot", "fault.local"},
            {"serverGroup", {{{"tag", 1}, {"name", "一区"}, {"hide", 0}}}},
            {"serverData",
             {{{"tag", 1},
               {"srvid", 101},
               {"srvname", server},
               {"srvip", "127.0.0.1"},
               {"port", 17001}}}}};
}

class GateFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        FApp = std::make_unique<TuClientApp>("/nonexistent/launcher");
        FForm = std::make_unique<TMainForm>(*FApp, nullptr);
        FForm->LoadFromComponentStream(skin::WriteComponentStream(
            Component("TMainForm", "MainForm", {},
                      {Component("TuTreeView", "tree"), Component("TuInfLable", "info"),
                       Component("TuStartBtton", "start")})));
        FApp->SetMainForm(FForm.get());
    }
    void TearDown() override {
        FForm.reset();
        FApp.reset();
    }

    QString Status() const { return FForm->findChild<TuInfLable*>("info")->text(); }
    std::unique_ptr<TuClientApp> FApp;
    std::unique_ptr<TMainForm> FForm;
};

// The list routes fail one after the other; each row is a fresh start of the launcher, and the
// last one finds every route down and falls back to the list the row before it cached.
TEST(ListFaultTest, ListServiceDownFallsBackToTheBackupsAndThenTheCache) {
    struct TCase {
        const char* Name;
        bool GatewayDown, Backup1Down, Backup2Down;
        QString Server;
        QStringList Shown;
    };
    const QString toBackup1 = "获取主服务器列表信息失败,正在尝试获取1号备用列表";
    const QString toBackup2 = "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表";
    const std::vector<TCase> cases = {
        {"gateway down",
         true,
         false,
         false,
         "一号备服",
         {toBackup1, "更新登陆器列表完成...", "开始请求服务器列表信息", "服务器列表信息获取完毕"}},
        {"gateway and first backup down",
         true,
         true,
         false,
         "二号备服",
         {toBackup1, toBackup2, "更新登陆器列表完成...", "开始请求服务器列表信息",
          "服务器列表信息获取完毕"}},
        {"everything down: the cached list",
         true,
         true,
         true,
         "二号备服",
         {toBackup1, toBackup2, "无法获取服务器列表...", "获取登陆器列表失败...",
          "更新登陆器列表完成..."}},
    };
    TLauncherState titled;
    titled.Record.sTitle = kTitle;
    std::remove(ServerListCachePath(kTitle).c_str());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto route = [](json list, bool down) {
            if (down)
                list["failure"] = "down";
            return list;
        };
        test::TOpsimProcess opsim(json{
            {"gateway", route({{"path", "/gateway"},
                               {"data", {"{http}/gsl/main/main/gsl/auth/mod_list_auth"}}},
                              c.GatewayDown)},
            {"modLists",
             {{"/gsl/main/main/gsl/auth/mod_list_auth", {{"document", ModList("main")}}}}},
            {"backups",
             {{"/backup1/", route({{"document", ModList("b1")}}, c.Backup1Down)},
              {"/backup2/", route({{"document", ModList("b2")}}, c.Backup2Down)}}},
            {"serverLists",
             {{"/gsl/main/main/gsl/auth/server_list_auth", {{"document", ServerList("主服")}}},
              {"/gsl/main/b1/gsl/auth/server_list_auth", {{"document", ServerList("一号备服")}}},
              {"/gsl/main/b2/gsl/auth/server_list_auth",
               {{"document", ServerList("二号备服")}}}}}});

        TuClientApp app("/nonexistent/launcher", titled);
        TMainForm form(app, nullptr);
        form.LoadFromComponentStream(skin::WriteComponentStream(
            Component("TMainForm", "MainForm", {},
                      {Component("TuTreeView", "tree"), Component("TuInfLable", "info")})));
        app.SetMainForm(&form);
        auto* label = form.findChild<TuInfLable*>("info");
        auto* tree = form.findChild<TuTreeView*>("tree");
        QStringList shown;
        QObject::connect(&app, &TuClientApp::StatusShown, [&] { shown << label->text(); });

        std::atomic<bool> done = false;
        std::thread worker([&] {
            app.ListRetrieval().CheckServerInfo({opsim.Origin() + "/gateway",
                                                 opsim.Origin() + "/backup1/",
                                                 opsim.Origin() + "/backup2/"});
            done = true;
        });
        const bool settled =
            QTest::qWaitFor([&] { return done && shown.size() >= c.Shown.size(); }, 10000);
        worker.join();
        EXPECT_TRUE(settled);
        EXPECT_EQ(shown, c.Shown);
        const QAbstractItemModel& nodes = *tree->model();
        ASSERT_EQ(nodes.rowCount(), 1);
        ASSERT_EQ(nodes.rowCount(nodes.index(0, 0)), 1);
        const QString server = nodes.index(0, 0, nodes.index(0, 0)).data().toString();
        EXPECT_TRUE(server.startsWith(c.Server)) << server.toStdString();
    }
    std::remove(ServerListCachePath(kTitle).c_str());
}

// A gate that refuses connections and one that hangs up at once each end the probe with their
// status and the start button off; the next server's gate is then probed and answers.
TEST_F(GateFaultTest, FailingGatesLeaveTheLauncherAbleToProbeTheNext) {
    test::TOpsimProcess opsim(json{{"gates",
                                    {{"refusing", {{"mode", "refuse"}}},
                                     {"closing", {{"mode", "close"}}},
                                     {"answering", json::object()}}}});
    struct TCase {
        const char* Gate;
        QString Status;
        bool StartEnabled;
    };
    const std::vector<TCase> cases = {
        {"refusing", "无法连接服务器", false},
        {"closing", "服务器连接断开", false},
        {"answering", "服务器状态良好", true},
    };
    for (const TCase& c : cases) {
        TServerItem& item = FApp->ServerInfo().ServerList().Add();
        item.FGroupName = "本地";
        item.FDisplayName = c.Gate;
        item.FHost = "127.0.0.1";
        item.FPort = opsim.GatePort(c.Gate);
    }
    FApp->LoadGameList();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Gate);
        FApp->ServerSelection().ConnectServer(true, static_cast<int>(i));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == cases[i].Status; }, 5000))
            << Status().toStdString();
        EXPECT_EQ(FForm->findChild<QWidget*>("start")->isEnabled(), cases[i].StartEnabled);
    }
    EXPECT_TRUE(FApp->ServerSelection().Connected());
}

// How many "not shown" lines of gate replies the launcher's log holds (the rotated part
// included) for replies whose Recog lies in [first, first + 100).
int IgnoredGateReplies(int32_t first) {
    std::string text;
    for (const char* name : {"tarnwick.log.1", "tarnwick.log"})
        if (const std::string path = UserPrivateFolder() + name; std::filesystem::exists(path))
            text += test::ReadFile(path);
    std::istringstream log(text);
    int count = 0;
    for (std::string line; std::getline(log, line);) {
        const size_t open = line.find("gate reply ");
        if (open == std::string::npos || line.find("answers no pending request") == line.npos)
            continue;
        const size_t paren = line.find('(', open);
        const long recog =
            paren == line.npos ? 0 : std::strtol(line.c_str() + paren + 1, nullptr, 10);
        count += recog >= first && recog < first + 100;
    }
    return count;
}

// A gate may send account replies that nobody asked for, in any number: each is logged and
// none opens a box. A reply acts only while its dialog waits for it, and only once.
TEST_F(GateFaultTest, GateRepliesActOnlyWhileTheirRequestIsPending) {
    // Recog values of this run only, so that the log lines counted are this run's.
    const auto first = static_cast<int32_t>(700000000 + std::time(nullptr) % 1000000 * 100);
    json flood = json::array(), pending = json::array();
    for (int i = 0; i < 84; ++i)
        flood.push_back({{"ident", 504 + i % 6}, {"recog", first + i}});
    pending.push_back({{"ident", 509}, {"recog", -1}}); // answers the recovery request
    for (int ident : {509, 508, 506, 504})
        pending.push_back({{"ident", ident}, {"recog", first + ident - 420}});
    test::TOpsimProcess opsim(
        json{{"gates", {{"flood", {{"replies", flood}}}, {"pending", {{"replies", pending}}}}}});
    for (const char* gate : {"flood", "pending"}) {
        TServerItem& item = FApp->ServerInfo().ServerList().Add();
        item.FGroupName = "本地";
        item.FDisplayName = gate;
        item.FHost = "127.0.0.1";
        item.FPort = opsim.GatePort(gate);
    }
    FApp->LoadGameList();
    QStringList boxes;
    FForm->SetMessageBox([&boxes](QWidget*, const QString& text, const QString& caption, TBoxIcon) {
        boxes << caption + "|" + text;
    });

    FApp->ServerSelection().ConnectServer(true, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return IgnoredGateReplies(first) == 84; }, 10000))
        << IgnoredGateReplies(first);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    // The recovery dialog sends its request: the first recovery reply answers it, the others
    // (a second refusal, a late success, replies for dialogs that are not waiting) are logged.
    FApp->ShowGetBackPwd();
    auto* dialog = FForm->findChild<TfrmGetBackPwd*>();
    ASSERT_NE(dialog, nullptr);
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        edit->setText("x");
    auto* ok = dialog->findChild<QPushButton*>("btnOK");
    ok->click();
    ASSERT_FALSE(ok->isEnabled());
    FApp->ServerSelection().ConnectServer(true, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return IgnoredGateReplies(first) == 88; }, 10000))
        << IgnoredGateReplies(first);
    EXPECT_EQ(boxes, QStringList{"提示信息|问题答案不正确！！！"});
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
} // namespace tarn
