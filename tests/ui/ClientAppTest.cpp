// The application object with a real main window: the start-up pass, the timers, the
// settings dialog and the splash window's watch over started clients.

#include "app/ClientApp.h"

#include "SkinTestSupport.h"
#include "app/LauncherState.h"
#include "app/LocalSettings.h"
#include "config/AppendedData.h"
#include "platform/TickCount.h"
#include "ui/MainForm.h"
#include "ui/SplashForm.h"
#include "ui/controls/Comboboxes.h"
#include "ui/controls/PhoneBtn.h"
#include "ui/dialogs/FrmSetting.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <spawn.h>
#include <thread>

namespace tarn {
namespace {

using test::Component;
using test::Int;
using test::Text;

// Each test gets a fresh application and main form whose skin has just the three controls the
// tests look up by object name: resolution, phone and info.
class ClientAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The config file name is built from the same title that the initial state carries below.
        // Removing it first keeps a file from an earlier run from deciding what the dialog test
        // finds on disk.
        QFile::remove(QString::fromStdString(GetConfigFileName("ClientAppTest")));
        TLauncherState initial;
        initial.Record.sTitle = "ClientAppTest";
        // The launcher path does not exist, so the app runs on the initial state given here.
        FApp = std::make_unique<TuClientApp>("/nonexistent/launcher", initial);
        FForm = std::make_unique<TMainForm>(*FApp, nullptr);
        FForm->LoadFromComponentStream(skin::WriteComponentStream(
            Component("TMainForm", "MainForm", {},
                      {Component("TuResolutionCombobox", "resolution"),
                       Component("TuPhoneBtn", "phone", {{"Caption", Text("获取验证码")}}),
                       Component("TuInfLable", "info")})));
        FApp->SetMainForm(FForm.get());
    }
    void TearDown() override {
        // The form was built on *FApp, so it is destroyed before the app it refers to.
        FForm.reset();
        FApp.reset();
    }

    std::unique_ptr<TuClientApp> FApp;
    std::unique_ptr<TMainForm> FForm;
};

// Before Open the app is in its version-check phase. The start-up pass runs from the app's timer
// and ends that phase. The test then expects ten sizes in the resolution list, with 1024x768 shown
// and the same width held in the display state.
TEST_F(ClientAppTest, StartupPassFillsTheResolutionListAndEndsTheCheck) {
    EXPECT_TRUE(FApp->AtCheckVer());
    FApp->Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FApp->AtCheckVer(); }, 5000));
    EXPECT_FALSE(FApp->FTimer->isActive()); // one shot
    auto* list = FForm->findChild<TuResolutionCombobox*>("resolution");
    EXPECT_EQ(list->count(), 10);
    EXPECT_EQ(list->currentText(), "1024x768");
    EXPECT_EQ(FApp->State().Display.ResolutionWidth, 1024);
}

TEST_F(ClientAppTest, PhoneCountdownShowsSecondsAndRestoresTheCaption) {
    auto* phone = FForm->findChild<TuPhoneBtn*>("phone");
    // PhoneTickCount is an end time on the millisecond tick clock, set 60 seconds ahead and cast
    // to the field's uint32_t. With a 1 ms interval the mini timer ticks at once, writes the
    // seconds left into the caption and disables the button.
    FApp->AccountFlow().PhoneTickCount = static_cast<uint32_t>(TickCountMs()) + 60000;
    FApp->AccountFlow().FMiniTimer->setInterval(1);
    FApp->AccountFlow().FMiniTimer->start();
    ASSERT_TRUE(QTest::qWaitFor([phone] { return phone->text().endsWith("秒后"); }, 5000));
    EXPECT_FALSE(phone->isEnabled());
    // An end time one millisecond in the past makes the next tick the last. The timer stops
    // itself, the skin's caption comes back and the button is enabled again.
    FApp->AccountFlow().PhoneTickCount = static_cast<uint32_t>(TickCountMs()) - 1;
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !FApp->AccountFlow().FMiniTimer->isActive(); }, 5000));
    EXPECT_EQ(phone->text(), "获取验证码");
    EXPECT_TRUE(phone->isEnabled());
}

TEST_F(ClientAppTest, ScanLoginPollingStopsAfterAMinute) {
    // The query counts as started 60001 ms ago, one millisecond past a minute, so the first tick
    // of the polling timer stops it.
    FApp->AccountFlow().QueryTickCount = static_cast<uint32_t>(TickCountMs()) - 60001;
    FApp->AccountFlow().FTimerQuyery->setInterval(1);
    FApp->AccountFlow().FTimerQuyery->start();
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !FApp->AccountFlow().FTimerQuyery->isActive(); }, 5000));
}

TEST_F(ClientAppTest, GameSettingsAreSavedOnlyWhenTheDialogEndsWithOk) {
    // The dialog is made when it is first shown, and once.
    int made = 0;
    TFrmSetting* dialog = nullptr;
    // ShowGameSetting calls the maker only when it needs the dialog, and counting calls shows one
    // dialog serves both rounds. The dialog is parented to the form, which deletes it.
    FForm->SetSettingDialogMaker([this, &made, &dialog] {
        ++made;
        return dialog = new TFrmSetting(FApp->State().Display, {}, FForm.get());
    });
    EXPECT_EQ(made, 0);
    const QString file = QString::fromStdString(GetConfigFileName("ClientAppTest"));
    for (bool ok : {false, true}) {
        // ShowGameSetting runs the dialog modally, so the answer is queued on a zero-delay timer
        // that fires inside the dialog's own loop. The first round rejects and must leave no file;
        // the second accepts and must write it.
        QTimer::singleShot(0, FForm.get(),
                           [&dialog, ok] { ok ? dialog->accept() : dialog->reject(); });
        FApp->ShowGameSetting();
        EXPECT_EQ(QFile::exists(file), ok);
    }
    EXPECT_EQ(made, 1);
}

// A worker that waits for the window while the window's loop no longer runs (the launcher is
// closing and about to join it) must be let go, or closing would hang for ever.
TEST_F(ClientAppTest, AWorkerWaitingForTheWindowIsLetGoWhenTheLauncherCloses) {
    std::atomic<bool> waiting = false;
    bool ran = false;
    // The worker raises the flag just before RunOnUi, which hands the lambda to the UI side and
    // waits for it there.
    std::thread worker([this, &waiting, &ran] {
        waiting = true;
        FApp->RunOnUi([&ran] { ran = true; });
    });
    while (!waiting)
        std::this_thread::yield();
    // The flag is set before the call, so this pause gives the worker time to be inside the wait
    // when closing begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FApp->BeginClosing(); // no event is processed here, as after the loop has ended
    worker.join();
    // Events are processed only after join, so a lambda that ran now would show the work was
    // merely delayed rather than dropped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST_F(ClientAppTest, ALinkWithoutABrowserSaysSo) {
    QTemporaryDir bin;
    // An opener that finds no browser, as xdg-open does on a desktop without one.
    const QString failingOpener = bin.filePath("xdg-open");
    QFile script(failingOpener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 3\n");
    script.close();
    // Owner read and execute are enough for the shell to run the script once it is found on PATH.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QTemporaryDir noOpener;
    const QByteArray path = qgetenv("PATH");
    auto* info = FForm->findChild<QLabel*>("info");
    // There are two rounds. In the first, PATH holds only the failing opener; in the second, an
    // empty folder, so no opener is found at all. Both must put the same message, with the
    // address, on the info label.
    for (const QString& folder : {bin.path(), noOpener.path()}) {
        info->clear();
        qputenv("PATH", folder.toUtf8());
        FApp->OpenURL("http://pay.example/charge");
        // PATH is put back right after the call, before the wait, so the rest of the test sees the
        // original search path.
        qputenv("PATH", path);
        EXPECT_TRUE(QTest::qWaitFor([info] { return !info->text().isEmpty(); }, 30000));
        EXPECT_EQ(info->text(),
                  "没有找到可以打开网页的浏览器，请手动访问 http://pay.example/charge")
            << folder.toStdString();
    }
}

// This test needs no fixture. It spawns `true`, which ends at once, records its pid as the only
// running client and hides the splash. Each TimerTimer call checks the clients; once the ended
// child is dropped, the splash shows again and the pending auto-connect is cancelled.
TEST(SplashWatch, AnEndedClientBringsTheWindowBack) {
    TuClientApp app("/nonexistent/launcher");
    app.ServerInfo().FMaxClient = 1;
    TSplashForm splash(app);
    pid_t child = 0;
    char* argv[] = {const_cast<char*>("true"), nullptr};
    ASSERT_EQ(posix_spawnp(&child, "true", nullptr, nullptr, argv, environ), 0);
    app.State().RunningClients = {child};
    splash.hide();
    app.ServerSelection().AutoConnectPending = true;
    EXPECT_TRUE(QTest::qWaitFor(
        [&splash, &app] {
            splash.TimerTimer();
            return app.State().RunningClients.empty();
        },
        5000));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(app.ServerSelection().AutoConnectPending);
}

} // namespace
} // namespace tarn
