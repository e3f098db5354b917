// A login against an account service that fails in the ways services do, through the real
// account flow and main window, served by tarn-opsim. What must hold: the request ends with a
// message box that says why, the window keeps painting while a request hangs, and the next
// login against a healthy service goes through.

#include "account/AccountService.h"
#include "app/AccountFlow.h"
#include "app/ClientApp.h"
#include "config/AppendedData.h"
#include "log/LogText.h"
#include "opsim/OpsimProcess.h"
#include "platform/UserFolders.h"
#include "ui/MainForm.h"
#include "ui/ModalBoxes.h"
#include "ui/SkinTestSupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace tarn {
namespace {

using nlohmann::json;
using test::Component;

// The game start is the launch flow's business; here it only shows that a login went through.
class TLoginApp : public TuClientApp {
public:
    TLoginApp() : TuClientApp("/nonexistent/launcher") {}
    void StartGame() override { ++Started; }
    int Started = 0;
};

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
    int Paints = 0;
};

json Service(const json& loginFailure) {
    // Without a real name on file a login starts the game at once.
    json accounts = {
        {"users", {{{"username", "demo"}, {"password", "Pw-fault-2024"}, {"isReal", 0}}}}};
    if (!loginFailure.is_null())
        accounts["paths"] = {{"/v1/login", loginFailure}};
    return {{"accounts", accounts}};
}

TEST(AccountFaultTest, FailedLoginsSayWhyAndTheNextLoginGoesThrough) {
    struct TCase {
        const char* Name;
        json Failure;
        QString Box; // the box's caption and text start so; empty: no box
        bool Hangs = false;
    };
    const std::vector<TCase> cases = {
        {"500", {{"failure", "500"}}, "提示|登录失败, 原因:"},
        {"html", {{"failure", "html"}}, "提示|连接服务器失败."},
        // An empty reply is the service's wordless refusal.
        {"empty body", {{"failure", "empty"}}, ""},
        {"no answer for a minute",
         {{"failure", "slow"}, {"delayMs", 60000}},
         "提示|登录失败, 原因:",
         true},
    };
    test::TOpsimProcess healthy(Service(nullptr));
    TLoginApp app;
    TMainForm form(app, nullptr);
    form.LoadFromComponentStream(skin::WriteComponentStream(
        Component("TMainForm", "MainForm", {},
                  {Component("TuIDEdit", "account"), Component("TuPWEdit", "password")})));
    app.SetMainForm(&form);
    form.show();
    TPaintCounter painted;
    form.installEventFilter(&painted);
    // A request hanging this long must be given up; the service's own limit is half a minute.
    app.AccountFlow().SetPostTimeoutMs(1500);
    test::TModalBoxAnswerer boxes(5);

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TOpsimProcess failing(Service(c.Failure));
        setenv(kAccountUrlVariable, failing.Origin().c_str(), 1);
        boxes.Shown.clear();
        // Something on the window's thread that must keep happening while the request runs.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            form.update();
        });
        ticker.start(20);
        const int paintsBefore = painted.Paints;
        QElapsedTimer clock;
        clock.start();
        app.AccountFlow().LoginParam("demo", "Pw-fault-2024");
        const qint64 took = clock.elapsed();
        ticker.stop();

        EXPECT_EQ(app.Started, 0);
        ASSERT_EQ(boxes.Shown.size(), c.Box.isEmpty() ? 0 : 1)
            << boxes.Shown.join("\n").toStdString();
        if (!c.Box.isEmpty()) {
            EXPECT_TRUE(boxes.Last().startsWith(c.Box)) << boxes.Last().toStdString();
        }
        EXPECT_LT(took, 10000);
        if (c.Hangs) {
            // The request hung until its time-out; the window went on painting meanwhile.
            EXPECT_GE(took, 1000);
            EXPECT_GT(ticks, 10);
            EXPECT_GT(painted.Paints - paintsBefore, 5);
        }

        setenv(kAccountUrlVariable, healthy.Origin().c_str(), 1);
        app.AccountFlow().LoginParam("demo", "Pw-fault-2024");
        EXPECT_EQ(app.Started, 1);
        EXPECT_EQ(boxes.Shown.size(), c.Box.isEmpty() ? 0 : 1);
        app.Started = 0;
        app.State().Session = {};
    }
    unsetenv(kAccountUrlVariable);
}

// The lines the process log holds now, the rotated older file's first.
std::vector<std::string> LogLines() {
    const std::string path = UserPrivateFolder() + "tarnwick.log";
    std::vector<std::string> lines;
    for (const std::string& file : {path + ".1", path}) {
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    return lines;
}

std::string LastLineStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->starts_with(start))
            return *line;
    return {};
}

// A verbose service, a proxy or a captive portal refusing with a page of text, to a login and
// to the scan-login poll: the request ends as a refusal (a box whose text is cut for the login,
// silence for the poll), and the log holds one bounded line that says how much was left off.
TEST(AccountFaultTest, RefusalsOfAnyLengthEndInABoundedLine) {
    struct TCase {
        const char* Name;
        const char* Path;
        size_t Length;
        bool Login;
    };
    const TCase cases[] = {
        {"login, 40 000 characters", "/v1/login", 40000, true},
        {"login, 1 000 000 characters", "/v1/login", 1000000, true},
        {"scan-login poll, 40 000 characters", "/v1/get_third_login_result", 40000, false},
        {"scan-login poll, 1 000 000 characters", "/v1/get_third_login_result", 1000000, false},
    };
    TLoginApp app;
    TMainForm form(app, nullptr);
    form.LoadFromComponentStream(skin::WriteComponentStream(
        Component("TMainForm", "MainForm", {},
                  {Component("TuIDEdit", "account"), Component("TuPWEdit", "password")})));
    app.SetMainForm(&form);
    form.show();
    test::TModalBoxAnswerer boxes(5);

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string message = "服务器维护中 token=abc ";
        while (message.size() < c.Length)
            message += "refused, please retry later. ";
        json service = Service(nullptr);
        service["accounts"]["paths"] = {{c.Path, {{"failure", "refuse"}, {"msg", message}}}};
        test::TOpsimProcess failing(service);
        setenv(kAccountUrlVariable, failing.Origin().c_str(), 1);
        boxes.Shown.clear();

        if (c.Login)
            app.AccountFlow().LoginParam("demo", "Pw-fault-2024");
        else
            app.AccountFlow().LoginQueryQQandWXQuery();

        EXPECT_EQ(app.Started, 0);
        if (c.Login) {
            ASSERT_EQ(boxes.Shown.size(), 1);
            EXPECT_TRUE(boxes.Last().startsWith("提示|服务器维护中"))
                << boxes.Last().left(80).toStdString();
            EXPECT_LE(boxes.Last().toUtf8().size(), 1100);
        } else {
            EXPECT_TRUE(boxes.Shown.isEmpty());
        }
        const std::vector<std::string> lines = LogLines();
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), kMaxLogLineBytes + 32);
        const std::string reply = LastLineStarting(lines, "返回: ");
        EXPECT_TRUE(reply.starts_with("返回: {\"msg\":\"服务器维护中 token=******"))
            << reply.substr(0, 80);
        EXPECT_NE(reply.find(" bytes more)"), std::string::npos);
    }
    unsetenv(kAccountUrlVariable);
}

} // namespace
} // namespace tarn
