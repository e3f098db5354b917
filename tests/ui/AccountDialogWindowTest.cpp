// The account dialogs as the main window opens them: centred, made once, modal where the
// buttons ask for it, and closed or re-enabled by the gate's replies.

#include "RecordingAccountRequests.h"
#include "WidgetLookup.h"
#include "account/AccountSession.h"
#include "app/ClientApp.h"
#include "serverlist/GateReply.h"
#include "ui/MainForm.h"
#include "ui/SplashForm.h"
#include "ui/dialogs/FrmSetting.h"
#include "ui/dialogs/FrmSmallAccount.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace tarn {
namespace {

using test::Child;

// Swaps in a recording request object, so tests can read the requests the dialogs sent from
// Requests.Calls.
class TAppWithRequests : public TuClientApp {
public:
    using TuClientApp::TuClientApp;
    IuAccountRequests& AccountRequests() override { return Requests; }
    test::TRecordingAccountRequests Requests;
};

class AccountDialogWindow : public ::testing::Test {
protected:
    // A fixed geometry gives CentredOver a known main-window rectangle; the message box sink sends
    // every box to FBoxes for checking.
    void SetUp() override {
        FForm.setGeometry(100, 50, 867, 461);
        FApp.SetMainForm(&FForm);
        FForm.SetMessageBox(FBoxes.Sink());
    }

    QDialog* Dialog(const char* name) { return FForm.findChild<QDialog*>(name); }
    // Runs action on the modal dialog once it shows (the call that shows it returns when the
    // dialog has closed).
    void WhenModal(std::function<void(QWidget&)> action) {
        // singleShot(0) queues the action on the event loop, which runs while the call that shows
        // the modal dialog waits, so the action fires once the dialog is up. An ASSERT failure
        // inside only leaves the lambda, and the close below still ends the dialog.
        QTimer::singleShot(0, &FForm, [action] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            action(*modal);
            if (modal->isVisible()) // never leave a test waiting
                modal->close();
        });
    }

    TAppWithRequests FApp{"/nonexistent/launcher"};
    TMainForm FForm{FApp, nullptr};
    test::TRecordedBoxes FBoxes;
};

TEST_F(AccountDialogWindow, ButtonsOpenTheLastingDialogsCentredOnce) {
    const struct {
        void (TuClientApp::*Open)();
        const char* Name;
        Qt::WindowModality Modality;
    } cases[] = {
        {&TuClientApp::ShowNewAccount, "FrmNewAccount", Qt::NonModal},
        {&TuClientApp::ShowPhoneRegAccount, "FrmPhoneRegAccount", Qt::NonModal},
        {&TuClientApp::ShowChangePwd, "FRMChangePWD", Qt::ApplicationModal},
        {&TuClientApp::ShowGetBackPwd, "frmGetBackPwd", Qt::ApplicationModal},
    };
    // Each dialog is opened twice. The second call must show the same object again, leaving one
    // child of that name, instead of making a new one.
    for (const auto& c : cases) {
        (FApp.*c.Open)();
        QDialog* dialog = Dialog(c.Name);
        ASSERT_NE(dialog, nullptr) << c.Name;
        EXPECT_TRUE(dialog->isVisible()) << c.Name;
        EXPECT_EQ(dialog->pos(), CentredOver(FForm.geometry(), dialog->size())) << c.Name;
        EXPECT_EQ(dialog->windowModality(), c.Modality) << c.Name;
        dialog->close();
        (FApp.*c.Open)();
        EXPECT_EQ(FForm.findChildren<QDialog*>(c.Name).size(), 1) << c.Name;
        EXPECT_TRUE(dialog->isVisible()) << c.Name;
        dialog->close();
    }
}

// The windows from bottom to top as their raises left them.
class TStackingRecorder : public QObject {
public:
    // A filter on qApp sees events for every object, so it catches the Z-order changes of all
    // top-level windows.
    TStackingRecorder() { qApp->installEventFilter(this); }
    ~TStackingRecorder() override { qApp->removeEventFilter(this); }
    QStringList Stack;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            // Removing and then appending moves a raised window to the end, so the last entry is
            // the one raised most recently.
            Stack.removeAll(watched->objectName());
            Stack.append(watched->objectName());
        }
        // Returning false lets every event go on to its target unchanged.
        return false;
    }
};

TEST_F(AccountDialogWindow, DialogsStayAboveTheMainWindowWhenItComesToTheFront) {
    TSplashForm splash(FApp);
    splash.SetMainForm(&FForm);
    FForm.SkinLoaded = true;
    FForm.SetSettingDialog(new TFrmSetting(FApp.State().Display, {}, &FForm));
    splash.show();
    FForm.show();
    // What brings the launcher to the front: the application becoming active, the background
    // layer moving, another copy asking.
    const auto bringToFront = [&splash] {
        splash.ActivateMainWindows();
        splash.move(splash.pos() + QPoint(4, 4));
    };
    TStackingRecorder recorder;
    // Both a non-modal and a modal dialog are opened, and the launcher is brought forward after
    // each one, so the check below runs with both open.
    for (auto open : {&TuClientApp::ShowNewAccount, &TuClientApp::ShowChangePwd}) {
        (FApp.*open)();
        bringToFront();
    }
    QStringList atModal;
    // While FrmSetting is modal, a raise must still leave MainForm lowest, FrmSetting on top and
    // both account dialogs between them.
    WhenModal([&](QWidget&) {
        bringToFront();
        atModal = recorder.Stack;
    });
    FApp.ShowGameSetting();
    ASSERT_FALSE(atModal.isEmpty());
    EXPECT_EQ(atModal.indexOf("MainForm"), 0) << atModal.join(",").toStdString();
    EXPECT_EQ(atModal.last(), "FrmSetting") << atModal.join(",").toStdString();
    for (const char* dialog : {"FrmNewAccount", "FRMChangePWD"})
        EXPECT_GT(atModal.indexOf(dialog), 0) << dialog;
    for (const char* dialog : {"FrmNewAccount", "FRMChangePWD"})
        Dialog(dialog)->close();
}

TEST_F(AccountDialogWindow, GateRepliesCloseOrReenableTheirDialog) {
    // For the new-account replies the box shows while the dialog is still up with OK disabled, and
    // the dialog changes after. For the password replies the dialog is already closed or
    // re-enabled when the box shows.
    const struct {
        uint16_t Ident;
        int32_t Recog;
        const char* Dialog;
        const char* Ok;
        const char* AtBox; // the dialog's state while the box shows: visible, OK enabled
        const char* After;
        const char* Box;
    } cases[] = {
        {504, 0, "FrmNewAccount", "sbOK", "shown,disabled", "hidden,enabled",
         "提示信息|您的帐号创建成功。\n请妥善保管您的帐号和密码，\n"
         "并且不要因任何原因把帐号和密码告诉任何其他人。|none"},
        {505, 1, "FrmNewAccount", "sbOK", "shown,disabled", "shown,enabled",
         "提示信息|验证码输入错误，请重新输入！！！|none"},
        {506, 0, "FRMChangePWD", "btnOK", "hidden,enabled", "hidden,enabled",
         "提示信息|密码修改成功。|none"},
        {507, -1, "FRMChangePWD", "btnOK", "shown,enabled", "shown,enabled",
         "提示信息|输入的原始密码不正确！|none"},
        {508, 0, "frmGetBackPwd", "btnOK", "hidden,enabled", "hidden,enabled",
         "提示信息|密码找回成功。|none"},
        {509, -3, "frmGetBackPwd", "btnOK", "shown,enabled", "shown,enabled",
         "提示信息|答案输入不正确！！！|error"},
    };
    // All three dialogs are created up front so each case can find its dialog by name.
    FForm.ShowAccountDialog(TAccountDialog::adNewAccount);
    FForm.ShowAccountDialog(TAccountDialog::adChangePwd);
    FForm.ShowAccountDialog(TAccountDialog::adGetBackPwd);
    for (const auto& c : cases) {
        QDialog* dialog = Dialog(c.Dialog);
        auto* ok = Child<QPushButton>(*dialog, c.Ok);
        const auto state = [&] {
            return QString(dialog->isVisible() ? "shown," : "hidden,") +
                   (ok->isEnabled() ? "enabled" : "disabled");
        };
        // Each case starts from a shown dialog with OK disabled, so the reply's effect on both can
        // be seen.
        dialog->show();
        ok->setEnabled(false);
        QString atBox;
        const TMessageBoxFn record = FBoxes.Sink();
        // The wrapper records the dialog's state at the moment the box appears and then forwards
        // to the recording sink. This tells apart what the reply changed before the box from what
        // it changed after.
        FForm.SetMessageBox(
            [&](QWidget* parent, const QString& text, const QString& caption, TBoxIcon icon) {
                atBox = state();
                record(parent, text, caption, icon);
            });
        FBoxes.Shown.clear();
        FForm.ShowGateReply(DescribeGateReply({c.Recog, c.Ident, 0, 0, 0}));
        EXPECT_EQ(FBoxes.Shown, QStringList{c.Box}) << c.Ident;
        EXPECT_EQ(atBox, c.AtBox) << c.Ident;
        EXPECT_EQ(state(), c.After) << c.Ident;
    }
}

TEST_F(AccountDialogWindow, SubAccountDialogIsModalAndGoneAfterwards) {
    QPoint shownAt;
    // Focus is on the list, so Down moves from the first entry to the second and Return confirms,
    // giving SelectSmallAccount(101), SelectSmallAccount(102) and then StartGame.
    WhenModal([&shownAt](QWidget& modal) {
        shownAt = modal.pos();
        // The keys go where the focus is: the list.
        ASSERT_EQ(modal.focusWidget(), Child<QListWidget>(modal, "ListBox1"));
        QTest::keyClick(modal.focusWidget(), Qt::Key_Down);
        QTest::keyClick(modal.focusWidget(), Qt::Key_Return);
    });
    FForm.ShowSmallAccountDialog(
        {{"一号", "user1", "101", "stk1"}, {"二号", "user2", "102", "stk2"}});
    EXPECT_EQ(FApp.Requests.Calls,
              QStringList({"SelectSmallAccount(101)", "SelectSmallAccount(102)", "StartGame"}));
    // The dialog, expected at 180 by 160, must be centred over the main form.
    EXPECT_EQ(shownAt, CentredOver(FForm.geometry(), {180, 160}));
    // A null findChild shows the dialog was deleted after closing, unlike the lasting account
    // dialogs.
    EXPECT_EQ(FForm.findChild<QDialog*>("FrmSmallAccount"), nullptr);
}

TEST_F(AccountDialogWindow, RealNameDialogIsModalAndGoneAfterwards) {
    // Clicking Button2 closes the real-name dialog without sending any request, as the empty Calls
    // below shows.
    WhenModal([](QWidget& modal) {
        QTest::mouseClick(Child<QPushButton>(modal, "Button2"), Qt::LeftButton);
    });
    FForm.ShowRealNameDialog();
    EXPECT_EQ(FForm.findChild<QDialog*>("FrmRealName"), nullptr);
    EXPECT_TRUE(FApp.Requests.Calls.isEmpty());
}

} // namespace
} // namespace tarn
