// The account dialogs on their own: their checks in order with their messages, what they hand
// to the account requests, their reset on closing, the code countdown and the sub-account choice.

#include "RecordingAccountRequests.h"
#include "WidgetLookup.h"
#include "ui/dialogs/FrmChangePwd.h"
#include "ui/dialogs/FrmGetBackPwd.h"
#include "ui/dialogs/FrmNewAccount.h"
#include "ui/dialogs/FrmPhoneRegAccount.h"
#include "ui/dialogs/FrmRealName.h"
#include "ui/dialogs/FrmSmallAccount.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tarn {
namespace {

using test::Child;
using TTexts = std::vector<std::pair<const char*, QString>>;

// Sets the texts in the order given, so a later pair for the same edit overwrites an earlier one.
// The recovery cases blank one field of a complete set this way.
void Fill(const QWidget& dialog, const TTexts& texts) {
    for (const auto& [name, text] : texts)
        Child<QLineEdit>(dialog, name)->setText(text);
}

// The click goes through the widget's own mouse handling, so a disabled button does not fire. The
// "stays disabled" tests rely on this.
void Click(const QWidget& dialog, const char* button) {
    QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Reads the fields in the order of names, so a QStringList comparison checks each field by
// position.
QStringList Texts(const QWidget& dialog, const std::vector<const char*>& names) {
    QStringList texts;
    for (const char* name : names)
        texts << Child<QLineEdit>(dialog, name)->text();
    return texts;
}

// Fixture for single-dialog tests. Every dialog a test builds shares one request recorder, whose
// Answer decides the reply, and one box list. Tests that build several dialogs clear Calls and
// Shown between passes.
class AccountDialogs : public ::testing::Test {
protected:
    // Shows dialog with its messages noted in FBoxes.
    template <typename TDialog> TDialog& Open(TDialog& dialog) {
        // The sink is set before show so that every box the dialog raises is recorded as text
        // rather than opened.
        dialog.MessageBox = FBoxes.Sink();
        dialog.show();
        return dialog;
    }

    test::TRecordingAccountRequests FRequests;
    test::TRecordedBoxes FBoxes;
};

// One check case: the texts typed, the boxes expected in order, the requests expected, and the
// widget that must hold focus afterwards.
struct TCheckCase {
    const char* Name;
    TTexts Texts;
    QStringList Boxes; // "caption|text|icon"
    QStringList Calls; // the requests made
    // Null skips the focus check; only the phone-registration cases name a field.
    const char* Focus = nullptr;
};

// Types each case into a fresh dialog and presses OK; the requests refuse, so only the checks
// and the request itself show.
template <typename TDialog>
void ExpectChecks(const char* okButton, const std::vector<TCheckCase>& cases) {
    // Each case gets a new recorder, box list and dialog, so nothing typed or recorded carries
    // over to the next case.
    for (const TCheckCase& c : cases) {
        test::TRecordingAccountRequests requests;
        // With every request refused, the dialog stays open even in the case that does send. The
        // visibility check at the end of the loop relies on this.
        requests.Answer = false;
        test::TRecordedBoxes boxes;
        TDialog dialog(requests);
        dialog.MessageBox = boxes.Sink();
        dialog.show();
        // The dialog is activated before typing so that focusWidget reports the field the failed
        // check moved focus to.
        QApplication::setActiveWindow(&dialog);
        Fill(dialog, c.Texts);
        Click(dialog, okButton);
        EXPECT_EQ(boxes.Shown, c.Boxes) << c.Name;
        EXPECT_EQ(requests.Calls, c.Calls) << c.Name;
        if (c.Focus) {
            EXPECT_EQ(dialog.focusWidget()->objectName(), c.Focus) << c.Name;
        }
        // A failed check and a refused request must both leave the dialog open.
        EXPECT_TRUE(dialog.isVisible()) << c.Name;
    }
}

// Change-password checks stop at the first failure. In the "blank old password" case the new
// password and its confirmation also differ ("n" against "m"), yet only the old-password box
// appears. A blank field counts as missing, and the old-versus-new comparison ignores blanks
// ("abc" against " abc"). The new-versus-confirmation comparison does not ignore them ("abc"
// against "abc ").
TEST_F(AccountDialogs, ChangePasswordChecksInOrder) {
    // One box serves both a blank new password and a confirmation that differs only by a trailing
    // blank.
    const QString mismatch = "提示|两次新密码必须输入且必须保持一致|none";
    ExpectChecks<TFRMChangePWD>(
        "btnOK", {
                     {"blank account",
                      {{"edtID", " "}, {"edtOld", " "}, {"edtNew", "n"}, {"edtNew1", "n"}},
                      {"提示|帐号必须输入|none"},
                      {}},
                     {"blank old password",
                      {{"edtID", "u"}, {"edtOld", "  "}, {"edtNew", "n"}, {"edtNew1", "m"}},
                      {"提示|旧密码必须输入|none"},
                      {}},
                     {"blank new password",
                      {{"edtID", "u"}, {"edtOld", "o"}, {"edtNew", " "}, {"edtNew1", " "}},
                      {mismatch},
                      {}},
                     {"confirmation differs by a trailing blank",
                      {{"edtID", "u"}, {"edtOld", "o"}, {"edtNew", "abc"}, {"edtNew1", "abc "}},
                      {mismatch},
                      {}},
                     {"old equals new apart from a leading blank",
                      {{"edtID", "u"}, {"edtOld", "abc"}, {"edtNew", " abc"}, {"edtNew1", " abc"}},
                      {"提示|密码修改时新旧密码不能完全一致|none"},
                      {}},
                     {"sent as typed, the old password as the code",
                      {{"edtID", " u "}, {"edtOld", "old"}, {"edtNew", "new"}, {"edtNew1", "new"}},
                      {},
                      {"ChangePasswdParam( u ,new,new,old)"}},
                 });
}

// A refusal shows nothing and leaves OK disabled while the dialog stays open, so a second press
// cannot send again. Closing resets the dialog.
TEST_F(AccountDialogs, ChangePasswordOutcome) {
    TFRMChangePWD dialog(FRequests);
    Open(dialog);
    const TTexts input = {{"edtID", "u"}, {"edtOld", "o"}, {"edtNew", "n"}, {"edtNew1", "n"}};
    const std::vector<const char*> edits = {"edtID", "edtOld", "edtNew", "edtNew1"};

    // Refused: "提交" stays disabled while the dialog is open.
    FRequests.Answer = false;
    Fill(dialog, input);
    Click(dialog, "btnOK");
    EXPECT_FALSE(Child<QPushButton>(dialog, "btnOK")->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(FBoxes.Shown.isEmpty());

    // Closing and opening again: enabled, empty.
    Click(dialog, "BitBtn2");
    dialog.show();
    EXPECT_TRUE(Child<QPushButton>(dialog, "btnOK")->isEnabled());
    EXPECT_EQ(Texts(dialog, edits), QStringList({"", "", "", ""}));

    FRequests.Answer = true;
    Fill(dialog, input);
    Click(dialog, "btnOK");
    EXPECT_EQ(FBoxes.Shown, QStringList{"提示|密码修改成功|information"});
    EXPECT_FALSE(dialog.isVisible());
    // These run while the dialog is hidden, so a successful close resets OK and the edits without
    // waiting for the next show.
    EXPECT_TRUE(Child<QPushButton>(dialog, "btnOK")->isEnabled());
    EXPECT_EQ(Texts(dialog, edits), QStringList({"", "", "", ""}));
}

// Recovery checks run in the order of messages: account, birthday, both questions, both answers,
// then the new password. twoBlank proves the order: with answer 1 and question 2 both empty,
// question 2 is reported.
TEST_F(AccountDialogs, RecoveryChecksInOrder) {
    const TTexts full = {{"edtID", "id"}, {"edBtd", "bd"}, {"edQ1", "q1"}, {"edA1", "a1"},
                         {"edQ2", "q2"},  {"edA2", "a2"},  {"edPwd", "pw"}};
    const std::pair<const char*, const char*> messages[] = {
        {"edtID", "帐号不能为空"},   {"edBtd", "生日不能为空"}, {"edQ1", "问题1不能为空"},
        {"edQ2", "问题2不能为空"},   {"edA1", "答案1不能为空"}, {"edA2", "答案2不能为空"},
        {"edPwd", "新密码不能为空"},
    };
    std::vector<TCheckCase> cases;
    // Each case is the full set with one field overwritten by a single blank. It expects that
    // field's message and no request.
    for (const auto& [blank, message] : messages) {
        TTexts texts = full;
        texts.emplace_back(blank, " ");
        cases.push_back({blank, texts, {QString("提示|") + message + "|none"}, {}});
    }
    TTexts twoBlank = full;
    // Empty strings here, single blanks above: both count as missing.
    twoBlank.emplace_back("edA1", "");
    twoBlank.emplace_back("edQ2", "");
    cases.push_back({"question 2 before answer 1", twoBlank, {"提示|问题2不能为空|none"}, {}});
    // The request takes the fields in a different order from the form: id, new password, q1, a1,
    // q2, a2, birthday.
    cases.push_back({"complete", full, {}, {"SendGetBackPassWord(id,pw,q1,a1,q2,a2,bd)"}});
    ExpectChecks<TfrmGetBackPwd>("btnOK", cases);
}

TEST_F(AccountDialogs, RecoveryStaysDisabledUntilClosed) {
    TfrmGetBackPwd dialog(FRequests);
    Open(dialog);
    Fill(dialog, {{"edtID", "id"},
                  {"edBtd", "bd"},
                  {"edQ1", "q1"},
                  {"edA1", "a1"},
                  {"edQ2", "q2"},
                  {"edA2", "a2"},
                  {"edPwd", "pw"}});
    Click(dialog, "btnOK");
    EXPECT_FALSE(Child<QPushButton>(dialog, "btnOK")->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    // A re-enabled OK sends again and disables itself again. Escape then hides the dialog,
    // re-enables OK and clears all seven edits.
    dialog.EnableOkButton(); // what the gate's refusal does
    EXPECT_TRUE(Child<QPushButton>(dialog, "btnOK")->isEnabled());
    Click(dialog, "btnOK");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(Child<QPushButton>(dialog, "btnOK")->isEnabled());
    EXPECT_EQ(Texts(dialog, {"edtID", "edBtd", "edQ1", "edA1", "edQ2", "edA2", "edPwd"}),
              QStringList({"", "", "", "", "", "", ""}));
}

// Phone registration checks run in this order: blank number, length, blank code, then digits only.
// Each failure focuses its field. Ten characters fail the length check while eleven pass. "138a"
// fails on length before its letter is seen. " 13812345678" passes the length check but fails the
// digit check, so that check reads the untrimmed text.
TEST_F(AccountDialogs, PhoneRegistrationChecksInOrder) {
    ExpectChecks<TFrmPhoneRegAccount>(
        "sbOK", {
                    {"blank number",
                     {{"edID", "  "}, {"edPwd", ""}},
                     {"提示信息|手机号必须输入！|none"},
                     {},
                     "edID"},
                    {"ten digits",
                     {{"edID", "1381234567"}, {"edPwd", "1234"}},
                     {"提示信息|手机号长度必须大于11位！|none"},
                     {},
                     "edID"},
                    {"four characters",
                     {{"edID", "138a"}, {"edPwd", "1234"}},
                     {"提示信息|手机号长度必须大于11位！|none"},
                     {},
                     "edID"},
                    {"blank code",
                     {{"edID", "13812345678"}, {"edPwd", " "}},
                     {"提示信息|密码不可为空！|none"},
                     {},
                     "edPwd"},
                    {"a letter in the number",
                     {{"edID", "138a5678901"}, {"edPwd", "1234"}},
                     {"提示|手机号必须是数字.|error"},
                     {},
                     "edID"},
                    {"a blank inside what would be sent",
                     {{"edID", " 13812345678"}, {"edPwd", "1234"}},
                     {"提示|手机号必须是数字.|error"},
                     {},
                     "edID"},
                    {"sent as typed",
                     {{"edID", "8613812345678"}, {"edPwd", " 12 "}, {"EditPasswd", "secret"}},
                     {},
                     {"PhoneRegAccountParam(8613812345678, 12 ,,secret,,)"}},
                });
}

// On success the dialog hides but keeps both texts. Neither outcome raises a box.
TEST_F(AccountDialogs, PhoneRegistrationClosesOnlyOnSuccessAndKeepsItsTexts) {
    TFrmPhoneRegAccount dialog(FRequests);
    Open(dialog);
    Fill(dialog, {{"edID", "13812345678"}, {"edPwd", "1234"}});
    FRequests.Answer = false;
    Click(dialog, "sbOK");
    EXPECT_TRUE(dialog.isVisible());
    FRequests.Answer = true;
    Click(dialog, "sbOK");
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    EXPECT_EQ(Texts(dialog, {"edID", "edPwd"}), QStringList({"13812345678", "1234"}));
    EXPECT_TRUE(FBoxes.Shown.isEmpty());
}

// The third constructor argument is the clock, here returning now. A refused code request leaves
// the button enabled and the timer stopped. An accepted request sends PhoneCodeParam(1,number),
// shows "60", disables the button and starts a one-second timer.
TEST_F(AccountDialogs, PhoneCodeCountdown) {
    uint64_t now = 5000;
    TFrmPhoneRegAccount dialog(FRequests, nullptr, [&now] { return now; });
    Open(dialog);
    auto* send = Child<QPushButton>(dialog, "SendRegPhoneBtn");
    auto* timer = Child<QTimer>(dialog, "Timer1");
    Fill(dialog, {{"edID", "13812345678"}});

    FRequests.Answer = false;
    Click(dialog, "SendRegPhoneBtn");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(timer->isActive());

    FRequests.Answer = true;
    Click(dialog, "SendRegPhoneBtn");
    EXPECT_EQ(FRequests.Calls.last(), "PhoneCodeParam(1,13812345678)");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(send->text(), "60");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);

    // The caption comes from the injected clock, not from counting ticks. Starting at 5000, the
    // end is 65000. At 6000, 59000 ms are left, giving 59. At 6999, 58001 ms give 58, and at
    // 64999, 1 ms gives 0, so whole seconds are rounded down.
    const std::pair<uint64_t, QString> steps[] = {
        {6000, "59秒后"}, {6999, "58秒后"}, {64999, "0秒后"}};
    for (const auto& [at, caption] : steps) {
        now = at;
        dialog.Timer1Timer();
        EXPECT_EQ(send->text(), caption) << at;
        EXPECT_FALSE(send->isEnabled()) << at;
    }
    // The countdown goes on while the dialog is closed.
    dialog.close();
    now = 65000;
    dialog.Timer1Timer();
    EXPECT_EQ(send->text(), "发送");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(timer->isActive());
}

// With a 50 ms limit and no answer, OK comes back on its own with one warning box. The texts are
// kept so the player can press again.
TEST_F(AccountDialogs, RecoveryLeftUnansweredTellsThePlayerAndMayBeSentAgain) {
    TfrmGetBackPwd dialog(FRequests);
    dialog.SetAnswerTimeLimit(std::chrono::milliseconds(50));
    Open(dialog);
    Fill(dialog, {{"edtID", "id"},
                  {"edBtd", "bd"},
                  {"edQ1", "q1"},
                  {"edA1", "a1"},
                  {"edQ2", "q2"},
                  {"edA2", "a2"},
                  {"edPwd", "pw"}});
    auto* ok = Child<QPushButton>(dialog, "btnOK");
    Click(dialog, "btnOK");
    EXPECT_FALSE(ok->isEnabled());
    // The wait is bounded at 30 s. ASSERT ends the test if OK never comes back, since the checks
    // below would be meaningless.
    ASSERT_TRUE(QTest::qWaitFor([ok] { return ok->isEnabled(); }, 30000));
    EXPECT_EQ(FBoxes.Shown,
              QStringList{"提示|服务器没有回应，密码未能找回。请稍后再试，或联系客服。|warning"});
    EXPECT_EQ(Texts(dialog, {"edtID", "edPwd"}), QStringList({"id", "pw"})); // kept for a retry

    // An answer in time, or closing the dialog, ends the wait without a word.
    FBoxes.Shown.clear();
    // The first press starts a wait that EnableOkButton ends. The second wait ends when the dialog
    // closes. Waiting 200 ms, four times the limit, shows that neither raises the warning.
    Click(dialog, "btnOK");
    dialog.EnableOkButton();
    Click(dialog, "btnOK");
    dialog.close();
    QTest::qWait(200);
    EXPECT_TRUE(FBoxes.Shown.isEmpty());
}

// Built without account requests, the dialog has nothing to send. Both OK and Return raise the
// same information box, leave the dialog open and keep the texts.
TEST_F(AccountDialogs, RegistrationShowsOnlyTheAccountPageAndSendsNothing) {
    TFrmNewAccount dialog;
    Open(dialog);
    auto* pages = Child<QTabWidget>(dialog, "RegPage");
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->tabText(0), "普通账号");
    Fill(dialog, {{"edID", "player"}, {"edPwd", "pw"}, {"edPwd1", "pw"}});
    Click(dialog, "sbOK");
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    const QString notHere = "提示|此处不提供帐号注册，请到游戏官方网站注册帐号。|information";
    EXPECT_EQ(FBoxes.Shown, QStringList({notHere, notHere}));
    EXPECT_EQ(Texts(dialog, {"edID", "edPwd"}), QStringList({"player", "pw"}));

    // OK is disabled by hand so that the closing reset is seen to enable it again, along with
    // clearing the three edits.
    Child<QPushButton>(dialog, "sbOK")->setEnabled(false);
    Click(dialog, "BtnCancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(Child<QPushButton>(dialog, "sbOK")->isEnabled());
    EXPECT_EQ(Texts(dialog, {"edID", "edPwd", "edPwd1"}), QStringList({"", "", ""}));
}

// Checks captions, stays-on-top flags for three dialogs, edit limits and masks, the hidden fields
// of the registration dialog and the sub-account dialog's size.
TEST_F(AccountDialogs, CaptionsLimitsAndMasks) {
    TFrmNewAccount newAccount;
    TFrmPhoneRegAccount phoneReg(FRequests);
    TFRMChangePWD changePwd(FRequests);
    TfrmGetBackPwd getBackPwd(FRequests);
    TFrmRealName realName(FRequests);
    TFrmSmallAccount smallAccount(FRequests);
    const std::pair<const QDialog*, const char*> captions[] = {
        {&newAccount, "注册新帐号"}, {&phoneReg, "手机账号注册"}, {&changePwd, "修改密码"},
        {&getBackPwd, "找回密码"},   {&realName, "实名认证"},     {&smallAccount, "可用账号选择"},
    };
    for (const auto& [dialog, caption] : captions)
        EXPECT_EQ(dialog->windowTitle(), caption);
    for (const QDialog* dialog :
         std::initializer_list<const QDialog*>{&newAccount, &realName, &smallAccount})
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint)
            << dialog->windowTitle().toStdString();

    const struct {
        const QDialog* Dialog;
        const char* Edit;
        int MaxLength; // 32767: the control's own limit
        bool Masked;
    } edits[] = {
        {&newAccount, "edID", 20, false},        {&newAccount, "edPwd", 10, true},
        {&newAccount, "edPwd1", 10, true},       {&phoneReg, "edID", 20, false},
        {&phoneReg, "edPwd", 10, false},         {&phoneReg, "EditPasswd", 32, true},
        {&changePwd, "edtID", 32767, false},     {&changePwd, "edtOld", 10, true},
        {&changePwd, "edtNew", 10, true},        {&changePwd, "edtNew1", 10, true},
        {&getBackPwd, "edPwd", 32767, false},    {&realName, "editCardName", 32767, false},
        {&realName, "EditCardId", 32767, false},
    };
    for (const auto& e : edits) {
        auto* edit = Child<QLineEdit>(*e.Dialog, e.Edit);
        EXPECT_EQ(edit->maxLength(), e.MaxLength) << e.Edit;
        EXPECT_EQ(edit->echoMode() == QLineEdit::Password, e.Masked) << e.Edit;
        if (e.Masked) {
            // The mask character is read from the edit's style, so a style giving another
            // character fails here.
            EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), '*');
        }
    }
    // These registration edits exist but stay hidden.
    for (const char* hidden : {"edName", "EditNo", "edQ1", "edA1"})
        EXPECT_TRUE(Child<QLineEdit>(newAccount, hidden)->isHidden()) << hidden;
    EXPECT_EQ(smallAccount.size(), QSize(180, 160));
}

// Button1 sends RealNameParam with both fields empty, so no local check blocks it. A refusal keeps
// the dialog open with no box. Success closes it with one information box. Each pass uses a new
// dialog and cleared recorders.
TEST_F(AccountDialogs, RealNameIsSentWithoutLocalChecks) {
    for (const bool answer : {false, true}) {
        FRequests.Answer = answer;
        FRequests.Calls.clear();
        FBoxes.Shown.clear();
        TFrmRealName dialog(FRequests);
        Open(dialog);
        Click(dialog, "Button1");
        EXPECT_EQ(FRequests.Calls, QStringList{"RealNameParam(,)"});
        EXPECT_EQ(dialog.isVisible(), !answer);
        EXPECT_EQ(FBoxes.Shown, answer ? QStringList{"实名认证成功|已完成认证！请重新登录进入游戏|"
                                                     "information"}
                                       : QStringList{});
    }
}

// The third field is the id SelectSmallAccount sends, and the third entry's last field is empty.
// The second entry has the same text in its first two fields, so its list check does not show
// which field is displayed.
const std::vector<TSmallInfo> kThreeEntries = {
    {"一号", "user1", "101", "stk1"},
    {"u2", "u2", "77", "stk2"},
    {"三号", "user3", "103", ""},
};

// Loading the entries already selects row 0 and sends SelectSmallAccount(101) before any
// confirmation. Either confirmation adds only StartGame and closes the dialog.
TEST_F(AccountDialogs, SubAccountChoice) {
    const std::pair<const char*, std::function<void(TFrmSmallAccount&)>> confirmations[] = {
        {"Enter on the list",
         [](TFrmSmallAccount& d) {
             QTest::keyClick(Child<QListWidget>(d, "ListBox1"), Qt::Key_Return);
         }},
        {"button", [](TFrmSmallAccount& d) { Click(d, "Button1"); }},
    };
    for (const auto& [name, confirm] : confirmations) {
        FRequests.Calls.clear();
        TFrmSmallAccount dialog(FRequests);
        dialog.SelectSmaillAccount(kThreeEntries);
        Open(dialog);
        auto* list = Child<QListWidget>(dialog, "ListBox1");
        EXPECT_EQ(list->count(), 3) << name;
        EXPECT_EQ(list->item(1)->text(), "u2") << name;
        EXPECT_EQ(list->currentRow(), 0) << name;
        EXPECT_EQ(FRequests.Calls, QStringList{"SelectSmallAccount(101)"}) << name;

        confirm(dialog);
        EXPECT_EQ(FRequests.Calls, QStringList({"SelectSmallAccount(101)", "StartGame"})) << name;
        EXPECT_FALSE(dialog.isVisible()) << name;
    }
}

TEST_F(AccountDialogs, SubAccountPickedByDoubleClick) {
    TFrmSmallAccount dialog(FRequests);
    dialog.SelectSmaillAccount(kThreeEntries);
    Open(dialog);
    auto* list = Child<QListWidget>(dialog, "ListBox1");
    // The centre of the third row in viewport coordinates, where the list's mouse events are
    // delivered.
    const QPoint third = list->visualItemRect(list->item(2)).center();
    FRequests.Calls.clear();
    // A single click selects the row and sends SelectSmallAccount(103) with no StartGame.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(FRequests.Calls, QStringList{"SelectSmallAccount(103)"});
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(FRequests.Calls.last(), "StartGame");
    // Exactly one StartGame shows the double click's press and release pairs did not start twice.
    EXPECT_EQ(FRequests.Calls.count("StartGame"), 1);
}

// With no entries, Enter sends nothing and keeps the dialog open. Button1 still sends StartGame,
// without any SelectSmallAccount, and closes it.
TEST_F(AccountDialogs, SubAccountChoiceFromAnEmptyList) {
    TFrmSmallAccount dialog(FRequests);
    dialog.SelectSmaillAccount({});
    Open(dialog);
    QTest::keyClick(Child<QListWidget>(dialog, "ListBox1"), Qt::Key_Return);
    EXPECT_TRUE(FRequests.Calls.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    Click(dialog, "Button1");
    EXPECT_EQ(FRequests.Calls, QStringList{"StartGame"});
    EXPECT_FALSE(dialog.isVisible());
}

// Renders the sub-account and registration dialogs for the player's guide and a look by eye.
TEST_F(AccountDialogs, Screenshots) {
    TFrmSmallAccount smallAccount(FRequests);
    smallAccount.SelectSmaillAccount(kThreeEntries);
    TFrmNewAccount newAccount;
    // Initializa runs before the grab, so the picture shows the initialized registration dialog.
    newAccount.Initializa();
    TFrmPhoneRegAccount phoneReg(FRequests);
    const std::pair<QDialog*, const char*> shots[] = {
        {&smallAccount, "/small-account.png"},
        {&newAccount, "/new-account.png"},
        {&phoneReg, "/phone-reg-account.png"},
    };
    for (const auto& [dialog, file] : shots) {
        dialog->show();
        // Each dialog is shown, then grabbed and saved below TARN_SCREENSHOT_FOLDER. A failed save
        // fails the test for that file.
        EXPECT_TRUE(dialog->grab().save(QStringLiteral(TARN_SCREENSHOT_FOLDER) + file)) << file;
    }
}

} // namespace
} // namespace tarn
