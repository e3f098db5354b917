// The launch flow inside the application object: the start-up pass settling the client folder,
// StartGame's refusals in order, and a whole launch of the stand-in client against tarn-opsim.

#include "app/LaunchFlow.h"

#include "ModalBoxes.h"
#include "PackBuild.h"
#include "SkinTestSupport.h"
#include "account/AccountService.h"
#include "account/AccountSession.h"
#include "app/ClientApp.h"
#include "app/LauncherState.h"
#include "app/LocalSettings.h"
#include "config/AppendedData.h"
#include "config/SealedText.h"
#include "launch/ClientInstall.h"
#include "launch/GameEnv.h"
#include "launch/Registry.h"
#include "opsim/OpsimProcess.h"
#include "serverlist/GameType.h"
#include "serverlist/ServerConnect.h"
#include "serverlist/ServerListCache.h"
#include "support/LoopbackServer.h"
#include "ui/MainForm.h"
#include "ui/controls/Edits.h"
#include "ui/dialogs/FrmSelPath.h"
#include "ui/dialogs/FrmSetting.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::Component;

// A launcher branded for channel and list address, written into folder as "launcher".
std::string BrandLauncher(const test::TTempFolder& folder, int channel,
                          const std::string& listAddress = "") {
    // The operator record is written as JSON and packed with the launcher at TARN_LAUNCHER_PATH
    // into Out, so the result starts with this title, app name and channel. A failed build is
    // reported with its reason, but the path is still returned.
    const nlohmann::json config = {{"sTitle", "LaunchFlowTest"},   {"sAppName", "flow"},
                                   {"nGMChannel", channel},        {"nGMNum", 3},
                                   {"ServerListURL", listAddress}, {"sGameAddress", "mods"}};
    test::WriteFile(folder / "operator.json", config.dump());
    TPackBuildOptions options;
    options.Base = TARN_LAUNCHER_PATH;
    options.Config = folder / "operator.json";
    options.Out = folder / "launcher";
    std::string why;
    EXPECT_TRUE(PackBuild(options, why)) << why;
    return options.Out;
}

// These two mod folders and the library file make SettleClientFolder treat the folder as a client,
// as the first test checks after calling this.
void MakeClientFolder(const test::TTempFolder& folder) {
    fs::create_directory(folder / "mod_launcher");
    fs::create_directory(folder / "mod_brisk");
    test::WriteFile(folder / "libcocos2d.dll", "");
}

// Each test gets its own temporary folder. MakeApp builds the app and form for a given launcher
// path, with the controls the flow reads: account, password, status line and server tree.
class LaunchFlowTest : public ::testing::Test {
protected:
    // The form goes before the app it was built on.
    void TearDown() override {
        FForm.reset();
        FApp.reset();
    }

    void MakeApp(const std::string& exePath) {
        TLauncherState initial;
        initial.Record.sTitle = "LaunchFlowTest"; // a branded launcher brings its own
        FApp = std::make_unique<TuClientApp>(exePath, initial);
        FForm = std::make_unique<TMainForm>(*FApp, nullptr);
        FForm->LoadFromComponentStream(skin::WriteComponentStream(
            Component("TMainForm", "MainForm", {},
                      {Component("TuIDEdit", "id"), Component("TuPWEdit", "pw"),
                       Component("TuInfLable", "info"), Component("TuTreeView", "tree")})));
        FApp->SetMainForm(FForm.get());
    }

    TLauncherState& State() { return FApp->State(); }

    // Runs step and answers the message box it opens ("caption|text"), or the status line.
    QString Outcome(const std::function<void()>& step) {
        // The answerer closes any modal box that step opens and keeps its caption and text. When
        // no box came, the status line is returned after a "status|" prefix, so both kinds of
        // outcome compare as one string.
        test::TModalBoxAnswerer answerer;
        // Clearing the status line first keeps text from an earlier step out of this outcome.
        FForm->findChild<QLabel*>("info")->clear();
        step();
        const QString shown = answerer.Last();
        return shown.isEmpty() ? "status|" + FForm->findChild<QLabel*>("info")->text() : shown;
    }

    test::TTempFolder FFolder;
    std::unique_ptr<TuClientApp> FApp;
    std::unique_ptr<TMainForm> FForm;
};

TEST_F(LaunchFlowTest, FirstStartOutsideAClientMakesAndRemembersGameClient) {
    const std::string launcher = BrandLauncher(FFolder, 4711);
    // A run cut short earlier may have remembered a folder that still exists.
    WriteRegValue(kClientFolderKey, "Path4711", "");
    MakeApp(launcher);
    State().Record.nGMChannel = 4711;
    State().Record.sAppName = "flow";
    TLaunchFlow& flow = FApp->LaunchFlow();
    // Outside a client, SettleClientFolder makes GameClient plus the channel beside the launcher.
    // It remembers that folder under Path plus the channel and copies the launcher into it as the
    // app name plus .exe.
    flow.SettleClientFolder();
    const std::string expected = FFolder / "GameClient4711/";
    EXPECT_FALSE(flow.InsideClient());
    EXPECT_EQ(State().ClientFolder, expected);
    EXPECT_TRUE(fs::is_directory(expected));
    std::string remembered;
    EXPECT_TRUE(ReadRegValue(kClientFolderKey, "Path4711", remembered));
    EXPECT_EQ(remembered, expected);
    EXPECT_EQ(test::ReadFile(expected + "flow.exe"), test::ReadFile(launcher));
    // The version read from the branded launcher must be the project's own.
    EXPECT_EQ(flow.LauncherInfo().Version, TARN_PROJECT_VERSION);

    // The next start finds the remembered folder; a start from inside it stays there.
    State().ClientFolder.clear();
    // With ClientFolder cleared, the remembered folder is found again. Once MakeClientFolder has
    // run, the launcher's own folder counts as a client and wins, ending in a slash.
    flow.SettleClientFolder();
    EXPECT_EQ(State().ClientFolder, expected);
    MakeClientFolder(FFolder);
    flow.SettleClientFolder();
    EXPECT_TRUE(flow.InsideClient());
    EXPECT_EQ(State().ClientFolder, FFolder.Path().string() + "/");
}

TEST_F(LaunchFlowTest, ARememberedFolderThatIsTheRootGivesWayToTheDefault) {
    const std::string launcher = BrandLauncher(FFolder, 4712);
    MakeApp(launcher);
    State().Record.nGMChannel = 4712;
    State().Record.sAppName = "flow";
    // Both a literal root and a symlink to it must be refused, so the check has to look at the
    // resolved path.
    fs::create_directory_symlink("/", FFolder / "root-link");
    for (const std::string& stored : {std::string("/"), FFolder / "root-link"}) {
        ASSERT_TRUE(WriteRegValue(kClientFolderKey, "Path4712", stored));
        State().ClientFolder.clear();
        // Each time, the player is shown a message, the default GameClient folder takes the place
        // of the refused one and is remembered, and nothing is copied into the root.
        const QString shown = Outcome([this] { FApp->LaunchFlow().SettleClientFolder(); });
        EXPECT_EQ(State().ClientFolder, FFolder / "GameClient4712/") << stored;
        EXPECT_TRUE(shown.contains("系统目录")) << shown.toStdString();
        EXPECT_FALSE(fs::exists("/flow.exe"));
        std::string remembered;
        EXPECT_TRUE(ReadRegValue(kClientFolderKey, "Path4712", remembered));
        EXPECT_EQ(remembered, FFolder / "GameClient4712/");
    }
}

TEST_F(LaunchFlowTest, SettingsDialogOffersAnotherGameFolder) {
    MakeApp("/nonexistent/launcher");
    TFrmSetting dialog(State().Display, {}, FForm.get());
    // Handing the dialog to the form lets a click on its home path label reach the app's folder
    // choice.
    FForm->SetSettingDialog(&dialog);
    dialog.show();
    State().HomePath = FFolder.Path().string() + "/";
    State().Record.nGMChannel = 4713;
    bool offered = false;
    QTimer chooser;
    // The folder chooser is modal and blocks inside the click, so a 10 ms timer polls for it as
    // the active modal widget. It checks the title, saves a screenshot and presses the default
    // button.
    QObject::connect(&chooser, &QTimer::timeout, [&offered] {
        if (auto* choice = qobject_cast<TFrmSelPath*>(QApplication::activeModalWidget())) {
            offered = choice->windowTitle() == "游戏目录选择";
            choice->grab().save(TARN_SCREENSHOT_FOLDER "/FrmSelPath.png");
            choice->findChild<QPushButton*>("btnDefault")->click();
        }
    });
    chooser.start(10);
    QTest::mouseClick(dialog.findChild<QLabel*>("LabHomePath"), Qt::LeftButton);
    EXPECT_TRUE(offered);
    // The default choice is GameClient plus the channel under HomePath; it is created, set as
    // ClientFolder and remembered.
    const std::string expected = FFolder / "GameClient4713/";
    EXPECT_EQ(State().ClientFolder, expected);
    EXPECT_TRUE(fs::is_directory(expected));
    std::string remembered;
    EXPECT_TRUE(ReadRegValue(kClientFolderKey, "Path4713", remembered));
    EXPECT_EQ(remembered, expected);
}

TEST_F(LaunchFlowTest, StartGameRefusesInOrder) {
    MakeApp("/nonexistent/launcher");
    auto* id = FForm->findChild<TuEdit*>("id");
    auto* pw = FForm->findChild<TuEdit*>("pw");
    // The account service refuses every login, so the launch goes no further than the login.
    test::TLoopbackServer service;
    std::vector<std::pair<std::string, std::string>> logins;
    // The service records each username and password and answers every login with the same msg.
    // That message is what the box shows, and the flow goes no further.
    service.Server.Post("/v1/login",
                        [&logins](const httplib::Request& request, httplib::Response& response) {
                            logins.emplace_back(request.get_param_value("username"),
                                                request.get_param_value("password"));
                            response.set_content(R"({"msg":"密码错误"})", "application/json");
                        });
    service.Start();
    // kAccountUrlVariable sends the account requests to the loopback server until it is unset
    // below.
    setenv(kAccountUrlVariable, service.Url("").c_str(), 1);
    const auto start = [this] { FApp->StartGame(); };

    // The checks come in order: empty user name, empty password, then the login. Only the third
    // reaches the service, once, and the account and password are kept in the state even though
    // the login failed.
    EXPECT_EQ(Outcome(start), "提示|用户名不能为空！");
    id->setText("player");
    EXPECT_EQ(Outcome(start), "提示|密码不能为空！");
    pw->setText("secret");
    EXPECT_EQ(Outcome(start), "提示|密码错误");
    unsetenv(kAccountUrlVariable);
    EXPECT_EQ(logins, (std::vector<std::pair<std::string, std::string>>{{"player", "secret"}}));
    EXPECT_EQ(State().Display.RememberedAccount, "player");
    EXPECT_EQ(State().Session.password, "secret");

    // A user_id set by hand passes the login check. The next refusals then come from later checks:
    // no server chosen, then a missing client executable whose name follows GameType.
    State().Session.user_id = "42";
    EXPECT_EQ(Outcome(start), "提示|请先选择游戏区！");
    State().Display.SelectedServerId = 102;
    State().ClientFolder = FFolder.Path().string() + "/";
    State().GameType = kMorrowGameType;
    EXPECT_EQ(Outcome(start), "status|客户端文件“Velsaro.exe”不存在，无法启动游戏");
    // The refusal comes before any data folder is made for this game type.
    EXPECT_FALSE(fs::exists(FFolder / "Velsaro_Data"));
    State().GameType.clear();
    EXPECT_EQ(Outcome(start), "status|客户端文件“Game.exe”不存在，无法启动游戏");

    test::WriteFile(FFolder / "Game.exe", "neither a program nor a script");
    // FMaxClient of 0 allows no client. The refusal comes before env.json is written and leaves
    // the session's user_id in place.
    FApp->ServerInfo().FMaxClient = 0;
    EXPECT_EQ(Outcome(start), "提示|不可打开更多的客户端！");
    EXPECT_FALSE(fs::exists(FFolder / "env.json"));
    EXPECT_EQ(State().Session.user_id, "42");

    FApp->ServerInfo().FMaxClient = 3;
    // With room for clients the flow writes the sealed env.json and tries to start the file, which
    // is no executable. The errno appears in the status line, and user_id is cleared.
    EXPECT_EQ(Outcome(start), "status|游戏启动失败.Error:8"); // ENOEXEC
    EXPECT_TRUE(OpenSealedText(test::ReadFile(FFolder / "env.json")));
    EXPECT_EQ(State().Session.user_id, ""); // the next start needs a new login

    // The fixture is a Windows program. With PATH holding only the client folder, no wine is found
    // and the status line asks for it. PATH is restored at once.
    fs::copy_file(test::FixturePath("pe/plain.exe"), FFolder / "Game.exe",
                  fs::copy_options::overwrite_existing);
    State().Session.user_id = "42";
    const std::string path = std::getenv("PATH");
    setenv("PATH", FFolder.Path().c_str(), 1);
    const QString noRunner = Outcome(start);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(noRunner, "status|游戏启动失败：“Game.exe”是 Windows 程序，需要先安装 wine");
}

// A whole launch: the branded launcher's record points at tarn-opsim, the start-up pass loads
// the lists and settles the client folder it runs in, the start button logs the player in at
// tarn-opsim's account service, and the login's StartGame starts tarn-democlient as the client
// and ends the launcher.
TEST_F(LaunchFlowTest, LaunchStartsTheClientWithServerResolutionAndSession) {
    // The gateway leads to an encrypted mod list and then an encrypted server list with one group
    // and server 102. The account service knows the single user demo.
    test::TOpsimProcess opsim(nlohmann::json{
        {"gateway", {{"path", "/gateway"}, {"data", {"{http}/gsl/main/e/gsl/auth/mod_list_auth"}}}},
        {"modLists",
         {{"/gsl/main/e/gsl/auth/mod_list_auth",
           {{"document",
             {{"customData", {{"isEncrypt", 1}}},
              {"modData", {{{"id", "1"}, {"srvlist", "{http}/gsl/auth/server_list_auth"}}}}}}}}}},
        {"serverLists",
         {{"/gsl/auth/server_list_auth",
           {{"encrypt", true},
            {"document",
             {{"srvRoot", "e2e"},
              {"serverGroup", {{{"tag", 1}, {"name", "电信一区"}}}},
              {"serverData",
               {{{"tag", 1},
                 {"srvid", 102},
                 {"srvname", "白虎"},
                 {"srvip", "127.0.0.1"},
                 {"port", 7102}}}}}}}}}},
        {"accounts",
         {{"users", {{{"username", "demo"}, {"password", "demo1234"}, {"isReal", 0}}}}}},
    });
    setenv(kAccountUrlVariable, opsim.Origin().c_str(), 1);
    const std::string launcher = BrandLauncher(FFolder, 4712, opsim.Origin() + "/gateway");
    MakeClientFolder(FFolder);
    // The demo client copied in as Game.exe prints what it is given as JSON on standard output,
    // which the checks at the end read.
    fs::copy_file(TARN_DEMOCLIENT_PATH, FFolder / "Game.exe");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", (FFolder / "home").c_str(), 1); // the desktop entry lands in here
    const std::string entry = FFolder / "home/Desktop/flow.desktop";

    MakeApp(launcher);
    FApp->Open();
    // Waiting for the check to end covers the start-up pass, which settles the client folder to
    // FFolder and writes the desktop entry under the temporary HOME.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FApp->AtCheckVer(); }, 20000));
    EXPECT_EQ(State().ClientFolder, FFolder.Path().string() + "/");
    // HOME is restored as soon as the desktop entry has been written.
    setenv("HOME", home.c_str(), 1);
    EXPECT_TRUE(fs::exists(entry));
    // The server list arrives beside the pass; the splash timer would connect the default.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return FApp->ServerSelection().AutoConnectPending; }, 20000));
    // Connecting here, rather than waiting for the splash timer, selects server 102 at once.
    FApp->ServerSelection().ConnectSelectedServer();
    ASSERT_EQ(State().Display.SelectedServerId, 102);
    // The resolution set here must reach the client both as the record's width and height and as
    // the env's resolution text.
    State().Display.ResolutionText = "1280x720";
    State().Display.DisplayWidth = 1280;
    State().Display.DisplayHeight = 720;
    FForm->findChild<TuEdit*>("id")->setText("demo");
    FForm->findChild<TuEdit*>("pw")->setText("demo1234");

    // The client inherits standard output: catch it in a file while the game starts.
    const std::string output = FFolder / "client-output.json";
    // O_CLOEXEC keeps this descriptor itself out of the client, which gets the file through
    // descriptor 1 after dup2. stdout is saved and flushed first so buffered test output stays out
    // of the file.
    const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int saved = dup(STDOUT_FILENO);
    fflush(stdout);
    dup2(file, STDOUT_FILENO);
    close(file);
    // StartGame runs inside the event loop. The 20 s timer exits with code 1, so a launch that
    // never ends the loop fails instead of hanging, and 0 means StartGame ended it.
    QTimer::singleShot(0, FApp.get(), [this] { FApp->StartGame(); });
    QTimer::singleShot(20000, FApp.get(), [] { QCoreApplication::exit(1); });
    const int ended = QCoreApplication::exec(); // StartGame ends the launcher's loop
    dup2(saved, STDOUT_FILENO);
    close(saved);
    unsetenv(kAccountUrlVariable);
    EXPECT_EQ(ended, 0);

    nlohmann::json printed;
    // The client may still be writing when the loop ends. The file is parsed with exceptions off
    // until it holds a whole JSON object.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            printed = nlohmann::json::parse(test::ReadFile(output), nullptr, false);
            return printed.is_object();
        },
        10000))
        << test::ReadFile(output);
    EXPECT_EQ(printed["record"]["ServerName"], "白虎");
    EXPECT_EQ(printed["record"]["ServerAddress"], "127.0.0.1");
    EXPECT_EQ(printed["record"]["Port"], 7102);
    EXPECT_EQ(printed["record"]["Width"], 1280);
    EXPECT_EQ(printed["record"]["Height"], 720);
    EXPECT_EQ(printed["env"]["resolution"], "1280x720");
    EXPECT_EQ(printed["env"]["serverId"], 102);
    EXPECT_EQ(printed["env"]["channel"], 4712);
    EXPECT_EQ(printed["env"]["user_name"], "demo");
    EXPECT_EQ(printed["env"]["user_id"], "10001");
    // The client got the session's token, and user_id is cleared after the launch, as it was after
    // the failed start above.
    EXPECT_FALSE(State().Session.token.empty());
    EXPECT_EQ(printed["env"]["token"], State().Session.token);
    EXPECT_EQ(State().Session.user_id, "");
}

// The server list arrives on its own worker, well after the mod list. The passes that read it
// (here a system update item) must run on the list that arrived, not on the empty one that
// stood when the mod list was in.
TEST_F(LaunchFlowTest, ServerListPassesWaitForTheServerListThatArrives) {
    test::TTempFolder site;
    test::WriteFile(site / "plugin.dat", "plugin bytes");
    // The server list arrives only after a 1500 ms delay. It carries one update item whose URL
    // serves plugin.dat from the site folder.
    test::TOpsimProcess opsim(nlohmann::json{
        {"gateway", {{"path", "/gateway"}, {"data", {"{http}/gsl/main/u/gsl/auth/mod_list_auth"}}}},
        {"modLists",
         {{"/gsl/main/u/gsl/auth/mod_list_auth",
           {{"document",
             {{"modData", {{{"id", "1"}, {"srvlist", "{http}/gsl/auth/server_list_auth"}}}}}}}}}},
        {"serverLists",
         {{"/gsl/auth/server_list_auth",
           {{"failure", "slow"},
            {"delayMs", 1500},
            {"document",
             {{"serverGroup", {{{"tag", 1}, {"name", "一区"}}}},
              {"serverData",
               {{{"tag", 1},
                 {"srvid", 101},
                 {"srvname", "青龙"},
                 {"srvip", "127.0.0.1"},
                 {"port", 1}}}},
              {"UpdateItems",
               {{{"Url", "{http}/items/plugin.dat"},
                 {"FileName", "plugin.dat"},
                 {"Path", "items"},
                 {"DownKind", 0},
                 {"DownType", 0}}}}}}}}}},
        {"files", {{"/items/plugin.dat", {{"file", site / "plugin.dat"}}}}},
    });
    const std::string launcher = BrandLauncher(FFolder, 4713, opsim.Origin() + "/gateway");
    MakeApp(launcher);
    // HomePath places the update item's items folder under FFolder.
    State().HomePath = FFolder.Path().string() + "/";
    FApp->Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FApp->AtCheckVer(); }, 20000));
    // The file can appear only if the update pass ran on the delayed server list; the empty list
    // seen at mod-list time holds no item to fetch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(FFolder / "items/plugin.dat"); }, 20000))
        << "the update item was never requested";
    EXPECT_EQ(test::ReadFile(FFolder / "items/plugin.dat"), "plugin bytes");
    EXPECT_TRUE(opsim.SawLine("GET /items/plugin.dat 200"));
    // The server list cached under this title is removed so later tests do not start from it.
    std::filesystem::remove(ServerListCachePath("LaunchFlowTest"));
}

// With no list service answering and no cached list, the player is told, and the launcher asks
// again by itself.
TEST_F(LaunchFlowTest, NoListServiceIsReportedAndAskedAgain) {
    test::TOpsimProcess opsim(nlohmann::json{
        {"gateway",
         {{"path", "/gateway"}, {"data", nlohmann::json::array()}, {"failure", "down"}}}});
    const std::string launcher = BrandLauncher(FFolder, 4714, opsim.Origin() + "/gateway");
    std::filesystem::remove(ServerListCachePath("LaunchFlowTest")); // no list to fall back on
    MakeApp(launcher);
    // A 300 ms retry delay lets the second pass start well within the wait.
    FApp->SetListRetryDelay(300);
    QStringList shown;
    // The status line is read on each StatusShown, so messages that are later replaced still end
    // up in shown.
    QObject::connect(FApp.get(), &TuClientApp::StatusShown,
                     [&] { shown << FForm->findChild<QLabel*>("info")->text(); });
    // Counts the gateway requests among the lines tarn-opsim has logged so far.
    const auto gatewayRequests = [&] {
        const std::vector<std::string> lines = opsim.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("http GET /gateway");
        });
    };
    FApp->Open();
    // One pass asks the unreachable gateway four times; more means the pass ran again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gatewayRequests() > 4; }, 30000))
        << "the lists were not asked for again; shown: " << shown.join("|").toStdString()
        << "; requests: " << nlohmann::json(opsim.Lines()).dump();
    // The retry message must have been shown at least once while the launcher waited to ask again.
    EXPECT_TRUE(shown.filter("秒后自动重试").size() > 0) << shown.join("|").toStdString();
}

} // namespace
} // namespace tarn
