/*
 * Phone registration dialog. The send button asks for a code through PhoneCodeParam and then
 * counts down to a stored deadline. OK checks the number and code locally before calling
 * PhoneRegAccountParam, and closes only on a true result. The countdown runs on a one-second
 * QTimer, but each step reads the replaceable tick source, so the label follows the clock rather
 * than the number of timeouts. The button's tooltip keeps its first caption, which the countdown
 * restores at the deadline.
 */
#include "ui/dialogs/FrmPhoneRegAccount.h"

#include "app/AccountRequests.h"
#include "platform/TickCount.h"
#include "ui/dialogs/DialogControls.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace tarn {
namespace {

constexpr int kPhoneCodeRegister = 1;
constexpr uint64_t kCountdownMs = 60000;
// A mainland mobile number has 11 digits; longer ones carry a country prefix.
constexpr int kMinPhoneLength = 11;

bool AllDecimalDigits(const QString& text) {
    return std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// An empty tick source falls back to TickCountMs.
TFrmPhoneRegAccount::TFrmPhoneRegAccount(IuAccountRequests& requests, QWidget* parent,
                                         TTickSource tickCount)
    : TAccountDialogBase(parent, "FrmPhoneRegAccount", QStringLiteral("手机账号注册"), {300, 164},
                         TBorder::Single, false),
      FRequests(requests), FTickCount(tickCount ? std::move(tickCount) : TTickSource(TickCountMs)) {
    auto* group = new QGroupBox(QStringLiteral("注册账号"), this);
    group->setObjectName("GroupBox1");
    group->setGeometry(8, 8, 284, 116);
    MakeLabel(group, QStringLiteral("手机号"), {16, 28});
    FEdID = MakeEdit(group, "edID", {80, 24, 188, 21}, 20);
    MakeLabel(group, QStringLiteral("验证码"), {16, 58});
    FEdPwd = MakeEdit(group, "edPwd", {80, 54, 120, 21}, 10);
    FSendRegPhoneBtn =
        MakeButton(group, "SendRegPhoneBtn", QStringLiteral("发送"), {206, 53, 62, 23});
    MakeLabel(group, QStringLiteral("设置密码"), {16, 88});
    FEditPasswd = MakeEdit(group, "EditPasswd", {80, 84, 188, 21}, 32);
    MaskWithAsterisks(*FEditPasswd);

    auto* ok = MakeButton(this, "sbOK", QStringLiteral("确定"), {136, 132, 75, 25});
    ok->setDefault(true);
    auto* cancel = MakeButton(this, "BtnCancel", QStringLiteral("取消"), {217, 132, 75, 25});

    FTimer1 = new QTimer(this);
    FTimer1->setObjectName("Timer1");
    FTimer1->setInterval(1000);
    // The caption is kept in the tooltip so Timer1Timer can put it back after the countdown.
    FSendRegPhoneBtn->setToolTip(FSendRegPhoneBtn->text());

    connect(FTimer1, &QTimer::timeout, this, &TFrmPhoneRegAccount::Timer1Timer);
    connect(FSendRegPhoneBtn, &QPushButton::clicked, this,
            &TFrmPhoneRegAccount::SendRegPhoneBtnClick);
    connect(ok, &QPushButton::clicked, this, &TFrmPhoneRegAccount::sbOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmPhoneRegAccount::SendRegPhoneBtnClick() {
    if (!FRequests.PhoneCodeParam(kPhoneCodeRegister, FEdID->text()))
        return;
    // Only a true result starts the countdown; on false the button stays usable.
    FTimer1->start();
    FSendRegPhoneBtn->setEnabled(false);
    FSendRegPhoneBtn->setText(QStringLiteral("60"));
    // The deadline is 60000 ms ahead: a request sent at tick 5000 gives a deadline of 65000.
    FPhoneRegTickCount = FTickCount() + kCountdownMs;
}

void TFrmPhoneRegAccount::Timer1Timer() {
    const uint64_t now = FTickCount();
    // At or past the deadline the button is restored and the timer stopped, so a late timer tick
    // still ends the countdown.
    if (now >= FPhoneRegTickCount) {
        FSendRegPhoneBtn->setEnabled(true);
        FSendRegPhoneBtn->setText(FSendRegPhoneBtn->toolTip());
        FTimer1->stop();
        return;
    }
    // Whole seconds, truncated: 59500 ms left shows "59秒后", and 999 ms left shows "0秒后".
    FSendRegPhoneBtn->setText(QString::number((FPhoneRegTickCount - now) / 1000) +
                              QStringLiteral("秒后"));
}

void TFrmPhoneRegAccount::Complain(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    Say(text, QStringLiteral("提示信息"));
}

void TFrmPhoneRegAccount::sbOKClick() {
    const QString phone = FEdID->text();
    if (phone.trimmed().isEmpty())
        return Complain(FEdID, QStringLiteral("手机号必须输入！"));
    // Length is counted after trimming, so 11 digits with spaces around them pass here; the digit
    // test below still rejects them.
    if (phone.trimmed().size() < kMinPhoneLength)
        return Complain(FEdID, QStringLiteral("手机号长度必须大于11位！"));
    if (FEdPwd->text().trimmed().isEmpty())
        return Complain(FEdPwd, QStringLiteral("密码不可为空！"));
    // What is sent is the text as typed, so that is what must be digits.
    if (!AllDecimalDigits(phone)) {
        Say(QStringLiteral("手机号必须是数字."), QStringLiteral("提示"), TBoxIcon::biError);
        FEdID->setFocus();
        return;
    }
    // Three arguments are sent empty. The dialog closes only on a true result; otherwise it stays
    // open with its texts for another try.
    if (FRequests.PhoneRegAccountParam(phone, FEdPwd->text(), QString(), FEditPasswd->text(),
                                       QString(), QString()))
        close();
}

} // namespace tarn
