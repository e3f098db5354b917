// A login against an account service that fails in the ways services do, through the real
// account flow and main window, served by tarn-opsim. What must hold: the request ends with a
// message box that says why, the window keeps painting while a request hangs, and the next
// login against a healthy service goes through.

#include "account/AccountService.h"
#include "app/AccountFlow.h"
#include "app/ClientApp.h"
#include "config/AppendedData.h"
#include "opsim/OpsimProcess.h"
#include "ui/MainForm.h"
#include "ui/ModalBoxes.h"
#include "ui/SkinTestSupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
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
    AccountSession() = {};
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
        AccountSession() = {};
    }
    unsetenv(kAccountUrlVariable);
}

} // namespace
} // namespace tarn
