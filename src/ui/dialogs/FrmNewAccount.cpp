/*
 * Registration dialog with two tabs, of which only the account tab is ever shown, because
 * showEvent hides the phone tab and selects the account tab at each showing. Its OK handler sends
 * nothing and only points the player to the official site, so the dialog stays open. done clears
 * the stored edits and calls Initializa to re-enable both buttons, which also resets the state
 * AwaitsAnswer reads.
 */
#include "ui/dialogs/FrmNewAccount.h"

#include "ui/dialogs/DialogControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace tarn {
namespace {

// Tab indices, in the order the pages are added in the constructor.
constexpr int kAccountPage = 0;
constexpr int kPhonePage = 1;

// An edit kept for the page's layout that the player never sees.
QLineEdit* MakeHiddenEdit(QWidget* page, const char* name, const QString& label, int top) {
    // The label is hidden too and not kept; only the edit is returned.
    MakeLabel(page, label, {12, top + 4})->hide();
    QLineEdit* edit = MakeEdit(page, name, {80, top, 150, 21});
    edit->hide();
    return edit;
}

} // namespace

TFrmNewAccount::TFrmNewAccount(QWidget* parent)
    : TAccountDialogBase(parent, "FrmNewAccount", QStringLiteral("注册新帐号"), {322, 186},
                         TBorder::Dialog, true) {
    FRegPage = new QTabWidget(this);
    FRegPage->setObjectName("RegPage");
    FRegPage->setGeometry(8, 8, 306, 138);

    // Created without a parent; addTab reparents the page into the tab widget, which then owns it.
    auto* accountPage = new QWidget();
    accountPage->setObjectName("TabSheet1");
    MakeLabel(accountPage, QStringLiteral("帐号:"), {16, 20});
    FEdID = MakeEdit(accountPage, "edID", {80, 16, 150, 21}, 20);
    MakeLabel(accountPage, QStringLiteral("密码:"), {16, 52});
    FEdPwd = MakeEdit(accountPage, "edPwd", {80, 48, 150, 21}, 10);
    MaskWithAsterisks(*FEdPwd);
    // Grey hint beside the password field, matching its 10-character limit.
    QLabel* hint = MakeLabel(accountPage, QStringLiteral("最大长度10"), {236, 52});
    QPalette grey = hint->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    hint->setPalette(grey);
    MakeLabel(accountPage, QStringLiteral("确认密码:"), {16, 84});
    FEdPwd1 = MakeEdit(accountPage, "edPwd1", {80, 80, 150, 21}, 10);
    MaskWithAsterisks(*FEdPwd1);
    FEdName = MakeHiddenEdit(accountPage, "edName", QStringLiteral("姓名:"), 112);
    // All four hidden edits share top 112 because they are never seen. The "EditNo" edit is not
    // stored, so done does not clear it.
    MakeHiddenEdit(accountPage, "EditNo", QStringLiteral("身份证号:"), 112);
    FEdQ1 = MakeHiddenEdit(accountPage, "edQ1", QStringLiteral("问题:"), 112);
    FEdA1 = MakeHiddenEdit(accountPage, "edA1", QStringLiteral("答案:"), 112);
    FRegPage->addTab(accountPage, QStringLiteral("普通账号"));

    auto* phonePage = new QWidget();
    phonePage->setObjectName("TabSheet2");
    FRegPage->addTab(phonePage, QStringLiteral("手机账号"));

    FSbOK = MakeButton(this, "sbOK", QStringLiteral("确定"), {158, 153, 75, 25});
    FSbOK->setDefault(true);
    FBtnCancel = MakeButton(this, "BtnCancel", QStringLiteral("取消"), {239, 153, 75, 25});
    connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FSbOK, &QPushButton::clicked, this, &TFrmNewAccount::sbOKClick);
}

void TFrmNewAccount::sbOKClick() {
    // Nothing is sent from here; the player learns where accounts are made instead of
    // pressing a button that does nothing. The dialog stays open with its texts.
    Say(QStringLiteral("此处不提供帐号注册，请到游戏官方网站注册帐号。"), QStringLiteral("提示"),
        TBoxIcon::biInformation);
}

void TFrmNewAccount::Initializa() {
    FSbOK->setEnabled(true);
    FBtnCancel->setEnabled(true);
}

bool TFrmNewAccount::AwaitsAnswer() const {
    return isVisible() && !FSbOK->isEnabled();
}

void TFrmNewAccount::EnableOkButton() {
    FSbOK->setEnabled(true);
}

void TFrmNewAccount::showEvent(QShowEvent* event) {
    // Redone at every showing, so the phone tab stays hidden and the account tab is current
    // however the dialog was left.
    FRegPage->setTabVisible(kPhonePage, false);
    FRegPage->setCurrentIndex(kAccountPage);
    TAccountDialogBase::showEvent(event);
}

void TFrmNewAccount::done(int result) {
    for (QLineEdit* edit : {FEdID, FEdPwd, FEdPwd1, FEdName, FEdQ1, FEdA1})
        edit->clear();
    Initializa();
    TAccountDialogBase::done(result);
}

} // namespace tarn
