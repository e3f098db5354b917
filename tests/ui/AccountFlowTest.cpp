// The account flows of the launcher against tarn-opsim's account service, with the real main
// window; message boxes are read and closed as they open.

#include "app/AccountFlow.h"

#include "ModalBoxes.h"
#include "SkinTestSupport.h"
#include "account/AccountService.h"
#include "account/SmallInfo.h"
#include "app/ClientApp.h"
#include "app/LocalSettings.h"
#include "config/AppendedData.h"
#include "config/TarnSettings.h"
#include "opsim/OpsimProcess.h"
#include "platform/UserFolders.h"
#include "serverlist/ServerListCache.h"
#include "ui/MainForm.h"
#include "ui/controls/Edits.h"
#include "ui/controls/PhoneBtn.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarn {
namespace {

using nlohmann::json;
using test::Component;
using test::Text;

constexpr char kTitle[] = "AccountFlowTest";

// The application object with the game start and the browser recorded, since the game start
// is not this flow's and a test must not open a browser.
class TRecordingApp : public TuClientApp {
public:
    explicit TRecordingApp(TLauncherState initial)
        : TuClientApp("/nonexistent/launcher", std::move(initial)) {}
    void StartGame() override { StartedWithSmallId.push_back(State().Session.small_id); }
    void OpenURL(const QString& address) override { Opened.push_back(address); }

    std::vector<std::string> StartedWithSmallId;
    QStringList Opened;
};

json Scenario() {
    return {{"accounts",
             {{"users",
               {{{"username", "demo"},
                 {"password", "Pw-demo-4711"},
                 {"phone", "13800138000"},
                 {"isReal", 0},
                 {"smallList",
                  {{{"small_id", "s1"}, {"username", "d1"}},
                   {{"small_id", "s2"}, {"username", "d2"}}}}},
                {{"username", "scanner"}, {"isReal", 1}, {"smallList", {{{"small_id", "w9"}}}}}}},
              {"scanLogin", {{"username", "scanner"}, {"afterPolls", 2}}}}}};
}

class AccountFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove((UserPrivateFolder() + "tarnwick.log").c_str());
        std::remove((UserPrivateFolder() + "tarnwick.log.1").c_str());
        setenv(kAccountUrlVariable, FOpsim.Origin().c_str(), 1);
        TLauncherState initial;
        initial.Record.sTitle = kTitle;
        FApp = std::make_unique<TRecordingApp>(initial);
        FForm = std::make_unique<TMainForm>(*FApp, nullptr);
        FForm->LoadFromComponentStream(skin::WriteComponentStream(
            Component("TMainForm", "MainForm", {},
                      {Component("TuIDEdit", "account"), Component("TuPWEdit", "password"),
                       Component("TuPhoneBtn", "phone", {{"Caption", Text("获取验证码")}}),
                       Component("TuInfLable", "info")})));
        FApp->SetMainForm(FForm.get());
        FApp->AccountFlow().SetTickSource([this] { return FNow; });
    }
    void TearDown() override {
        FForm.reset();
        FApp.reset();
        unsetenv(kAccountUrlVariable);
    }

    test::TOpsimProcess FOpsim{Scenario()};
    std::unique_ptr<TRecordingApp> FApp;
    std::unique_ptr<TMainForm> FForm;
    test::TModalBoxAnswerer FAnswerer{5}; // every modal window that opens is read and closed
    QStringList& FBoxes = FAnswerer.Shown;
    uint32_t FNow = 1000;
};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned Mode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Every file below the per-user folders, whichever part of the launcher wrote it.
std::vector<std::string> PerUserFiles() {
    std::vector<std::string> files;
    for (const std::string& folder : {UserPrivateFolder(), UserConfigFolder()})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

TEST_F(AccountFlowTest, LoginsCodesAndPasswordChangeLeaveNoSecretInFiles) {
    TAccountFlow& flow = FApp->AccountFlow();
    std::vector<std::string> secrets = {"Pw-demo-4711", "wrong-pw-1234", "Nw-pass-9876",
                                        settings::kAccountSignKey};

    // Password login of an account without a real name: the first sub-account starts at once.
    flow.LoginParam("demo", "Pw-demo-4711");
    EXPECT_EQ(FApp->StartedWithSmallId, std::vector<std::string>{"s1"});
    EXPECT_TRUE(FApp->State().Session.user_id.empty());
    EXPECT_TRUE(FApp->State().Session.small_id.empty());
    secrets.push_back(FApp->State().Session.token);

    flow.LoginParam("demo", "wrong-pw-1234");
    EXPECT_EQ(FBoxes, QStringList{"提示|密码错误"});
    EXPECT_EQ(FApp->StartedWithSmallId.size(), 1u);

    // The code button: a login code, then the countdown on the injected clock.
    FForm->EditID->setText("13800138000");
    auto* phone = FForm->findChild<TuPhoneBtn*>("phone");
    FApp->PhoneLbMouseDown();
    EXPECT_EQ(phone->text(), "60");
    EXPECT_FALSE(phone->isEnabled());
    EXPECT_TRUE(FApp->AccountFlow().FMiniTimer->isActive());
    EXPECT_EQ(FApp->AccountFlow().PhoneTickCount, 61000u);
    FNow = 2000;
    flow.PhoneCountdown();
    EXPECT_EQ(phone->text(), "59秒后");
    FNow = 61001;
    flow.PhoneCountdown();
    EXPECT_EQ(phone->text(), "获取验证码");
    EXPECT_TRUE(phone->isEnabled());
    EXPECT_FALSE(FApp->AccountFlow().FMiniTimer->isActive());

    const std::string line = FOpsim.LineWith("account phone code for 13800138000: ");
    const std::string code = line.substr(line.rfind(' ') + 1);
    ASSERT_EQ(code.size(), 6u);
    secrets.insert(secrets.end(),
                   {code, FApp->State().Session.phone_token, FApp->State().Session.sessionid});
    FApp->State().Session.password_mode = false;
    flow.LoginParam("13800138000", QString::fromStdString(code));
    EXPECT_EQ(FApp->StartedWithSmallId.size(), 2u);
    secrets.push_back(FApp->State().Session.token);

    EXPECT_TRUE(flow.ChangePasswdParam("demo", "Nw-pass-9876", "Nw-pass-9876", "Pw-demo-4711"));
    EXPECT_EQ(FBoxes.size(), 1);

    SaveLocalSettings(kTitle, FApp->State().Display);
    const std::string log = FileText(UserPrivateFolder() + "tarnwick.log");
    EXPECT_NE(log.find("发送: "), std::string::npos);
    EXPECT_NE(log.find("返回: "), std::string::npos);
    EXPECT_NE(log.find("用户修改密码 [demo]"), std::string::npos);
    // The log, the settings, the list cache and the key/value store all live below the
    // per-user folders; none may hold a secret.
    std::string files;
    for (const std::string& path : PerUserFiles())
        files += FileText(path);
    for (const std::string& secret : secrets) {
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(files.find(secret), std::string::npos) << secret;
    }

    EXPECT_EQ(Mode(UserPrivateFolder()), 0700u);
    EXPECT_EQ(Mode(UserConfigFolder()), 0700u);
    for (const std::string& path :
         {UserPrivateFolder() + "tarnwick.log", GetConfigFileName(kTitle)})
        EXPECT_EQ(Mode(path), 0600u) << path;
}

// The sub-account dialog hands its highlighted entry over; its confirmation starts the game as
// that entry, with the entry's own token when it has one.
TEST_F(AccountFlowTest, TheChosenSubAccountStartsTheGame) {
    TAccountFlow& flow = FApp->AccountFlow();
    TAccountSession& session = FApp->State().Session;
    const struct {
        TSmallInfo Entry;
        const char* Token;
    } cases[] = {
        {{"一号", "user1", "101", "stk1"}, "stk1"},
        {{"三号", "user3", "103", ""}, "main-token"},
    };
    for (const auto& c : cases) {
        session = {};
        session.token = "main-token";
        flow.SelectSmallAccount(c.Entry);
        EXPECT_EQ(session.small_username, c.Entry.username);
        EXPECT_TRUE(session.user_id.empty());
        flow.StartGame();
        EXPECT_EQ(FApp->StartedWithSmallId.back(), c.Entry.smallId);
        EXPECT_EQ(session.user_id, c.Entry.smallId);
        EXPECT_EQ(session.token, c.Token);
    }
}

TEST_F(AccountFlowTest, ALoginThatStartsNothingTellsThePlayerToStart) {
    auto* info = FForm->findChild<QLabel*>("info");
    const struct {
        const char* Reply;
        const char* Status;
    } cases[] = {
        {R"({"is_real":1,"user_id":"42","token":"t"})", "登录成功，请点击开始游戏"},
        {R"({"is_real":1,"user_id":"42","token":"t","ext":{"uid":"u"}})", ""},
        {"not json", ""},
    };
    for (const auto& c : cases) {
        FApp->State().Session = {};
        info->clear();
        FApp->AccountFlow().LoginParamReturn("player", c.Reply);
        EXPECT_EQ(info->text(), c.Status) << c.Reply;
        EXPECT_TRUE(FApp->StartedWithSmallId.empty()) << c.Reply;
    }
}

TEST_F(AccountFlowTest, FailuresAreShownWithTheServiceWords) {
    TAccountFlow& flow = FApp->AccountFlow();
    flow.LoginParam("nobody", "x");
    EXPECT_EQ(FBoxes.value(0), "提示|登录失败，账号不存在");
    // Phone registration and recovery send nothing.
    EXPECT_FALSE(flow.PhoneRegAccountParam("1", "2", "u", "p", "n", "i"));
    // A service that does not answer.
    FOpsim.Stop();
    flow.LoginParam("demo", "x");
    ASSERT_EQ(FBoxes.size(), 2);
    EXPECT_TRUE(FBoxes[1].startsWith("提示|登录失败, 原因:")) << FBoxes[1].toStdString();
    EXPECT_TRUE(FApp->StartedWithSmallId.empty());
}

TEST_F(AccountFlowTest, ScanLoginPollsUntilDoneAndStopsAfterAMinute) {
    TAccountFlow& flow = FApp->AccountFlow();
    FApp->LoginQueryQQandWXUrl(kScanLoginWeChat);
    ASSERT_EQ(FApp->Opened.size(), 1);
    EXPECT_TRUE(FApp->Opened[0].startsWith(QString::fromStdString(FOpsim.Origin() + "/scan")));
    EXPECT_TRUE(FApp->AccountFlow().FTimerQuyery->isActive());
    FApp->AccountFlow().FTimerQuyery->stop(); // the test ticks by hand

    FNow += 3000;
    flow.ScanLoginPoll(); // not yet scanned: silent
    EXPECT_TRUE(FApp->StartedWithSmallId.empty());
    FNow += 3000;
    flow.ScanLoginPoll();
    EXPECT_EQ(FApp->StartedWithSmallId, std::vector<std::string>{"w9"});
    EXPECT_EQ(FApp->State().Session.account, "scanner");
    EXPECT_TRUE(FBoxes.isEmpty());

    FApp->AccountFlow().FTimerQuyery->start();
    FNow = FApp->AccountFlow().QueryTickCount + 60000;
    flow.ScanLoginPoll();
    EXPECT_FALSE(FApp->AccountFlow().FTimerQuyery->isActive());
}

// A success that names no user cannot start a game or bind a real name: each way of logging in
// ends with one message, starts nothing and sends no further request (the game start would log
// in again with every such reply, until the stack overflows).
TEST_F(AccountFlowTest, ASuccessWithoutAUserEndsTheLoginWithAMessage) {
    json scenario = Scenario();
    scenario["accounts"]["paths"] = {{"/v1/login", {{"failure", "noUserId"}}},
                                     {"/v1/get_third_login_result", {{"failure", "noUserId"}}}};
    test::TOpsimProcess opsim(scenario);
    setenv(kAccountUrlVariable, opsim.Origin().c_str(), 1);
    TAccountFlow& flow = FApp->AccountFlow();
    const QString message = "提示|登录失败，服务器返回的登录信息不完整";

    flow.LoginParam("demo", "Pw-demo-4711");
    EXPECT_EQ(FBoxes, QStringList{message});

    FApp->LoginQueryQQandWXUrl(kScanLoginWeChat);
    FNow += 3000;
    flow.ScanLoginPoll();
    FNow += 3000;
    flow.ScanLoginPoll();
    EXPECT_EQ(FBoxes, QStringList({message, message}));
    EXPECT_FALSE(FApp->AccountFlow().FTimerQuyery->isActive()) << "the scan login still polls";

    // The sub-account dialog's confirmation of an entry without an id.
    flow.SelectSmallAccount({"无号", "nobody", "", ""});
    flow.StartGame();
    EXPECT_EQ(FBoxes.size(), 3);
    EXPECT_TRUE(FApp->StartedWithSmallId.empty());
}

} // namespace
} // namespace tarn
