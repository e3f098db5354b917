/*
 * Password change dialog: four fixed-position edits, three masked with asterisks, checked locally
 * before IuAccountRequests::ChangePasswdParam is called. Submit is disabled while the request
 * runs. A true result re-enables it, reports success and closes; a false result leaves it disabled
 * until EnableOkButton is called or the dialog closes. Closing by any route passes through done,
 * which clears every edit and re-enables both buttons.
 */
#include "ui/dialogs/FrmChangePwd.h"

#include "app/AccountRequests.h"
#include "ui/dialogs/DialogControls.h"

#include <QLineEdit>
#include <QPushButton>

namespace tarn {
namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

TFRMChangePWD::TFRMChangePWD(IuAccountRequests& requests, QWidget* parent)
    : TAccountDialogBase(parent, "FRMChangePWD", QStringLiteral("修改密码"), {262, 160},
                         TBorder::Single, false),
      FRequests(requests) {
    MakeLabel(this, QStringLiteral("帐号"), {16, 16});
    FEdtID = MakeEdit(this, "edtID", {96, 12, 150, 21});
    MakeLabel(this, QStringLiteral("旧密码"), {16, 44});
    // Old and new passwords are capped at 10 characters; the account field keeps the edit's own
    // limit.
    FEdtOld = MakeEdit(this, "edtOld", {96, 40, 150, 21}, 10);
    MakeLabel(this, QStringLiteral("新密码"), {16, 72});
    FEdtNew = MakeEdit(this, "edtNew", {96, 68, 150, 21}, 10);
    MakeLabel(this, QStringLiteral("确认新密码"), {16, 100});
    FEdtNew1 = MakeEdit(this, "edtNew1", {96, 96, 150, 21}, 10);
    for (QLineEdit* edit : {FEdtOld, FEdtNew, FEdtNew1})
        MaskWithAsterisks(*edit);

    FBtnOK = MakeButton(this, "btnOK", QStringLiteral("提交"), {90, 128, 75, 25});
    FBtnOK->setDefault(true);
    FBitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral("取消"), {171, 128, 75, 25});
    connect(FBtnOK, &QPushButton::clicked, this, &TFRMChangePWD::btnOKClick);
    connect(FBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFRMChangePWD::AwaitsAnswer() const {
    return isVisible() && !FBtnOK->isEnabled();
}

void TFRMChangePWD::EnableOkButton() {
    FBtnOK->setEnabled(true);
}

void TFRMChangePWD::btnOKClick() {
    if (FEdtID->text().trimmed().isEmpty())
        return Say(QStringLiteral("帐号必须输入"), kCaption);
    if (FEdtOld->text().trimmed().isEmpty())
        return Say(QStringLiteral("旧密码必须输入"), kCaption);
    // Emptiness is judged after trimming, but the pair is compared untrimmed, so "abc" and "abc "
    // count as different.
    if (FEdtNew->text().trimmed().isEmpty() || FEdtNew->text() != FEdtNew1->text())
        return Say(QStringLiteral("两次新密码必须输入且必须保持一致"), kCaption);
    // Compared after trimming, so an old "abc" and a new "abc " are refused as the same password.
    if (FEdtOld->text().trimmed() == FEdtNew->text().trimmed())
        return Say(QStringLiteral("密码修改时新旧密码不能完全一致"), kCaption);

    // Disabled before sending so a second press cannot send another request; AwaitsAnswer reads
    // this state.
    FBtnOK->setEnabled(false);
    // The service takes the old password as the "code" of the change.
    if (!FRequests.ChangePasswdParam(FEdtID->text(), FEdtNew->text(), FEdtNew1->text(),
                                     FEdtOld->text()))
        return;
    FBtnOK->setEnabled(true);
    Say(QStringLiteral("密码修改成功"), kCaption, TBoxIcon::biInformation);
    // close() on a visible QDialog goes through reject() and so done(), which clears the edits for
    // the next opening.
    close();
}

void TFRMChangePWD::done(int result) {
    for (QLineEdit* edit : {FEdtID, FEdtOld, FEdtNew, FEdtNew1})
        edit->clear();
    FBtnOK->setEnabled(true);
    FBitBtn2->setEnabled(true);
    TAccountDialogBase::done(result);
}

} // namespace tarn
