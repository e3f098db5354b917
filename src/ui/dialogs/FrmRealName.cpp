/*
 * Real-name binding dialog: a grey notice, two edits and a confirm button that passes both texts
 * unchecked to IuAccountRequests::RealNameParam. On a true result the dialog closes and then
 * reports success; on false it stays open with the texts.
 */
#include "ui/dialogs/FrmRealName.h"

#include "app/AccountRequests.h"
#include "ui/dialogs/DialogControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarn {

TFrmRealName::TFrmRealName(IuAccountRequests& requests, QWidget* parent)
    : TAccountDialogBase(parent, "FrmRealName", QStringLiteral("实名认证"), {300, 160},
                         TBorder::Single, true),
      FRequests(requests) {
    auto* notice = new QLabel(QStringLiteral("按文化部《网络游戏管理暂行办法》要求，网络游戏用户需"
                                             "进行实名认证，请先进行实名认证再进入游戏。"),
                              this);
    notice->setObjectName("Label1");
    notice->setWordWrap(true);
    // The notice has a fixed height of 44 pixels with word wrap, so it wraps within the area above
    // the first edit at 60.
    notice->setGeometry(16, 8, 268, 44);
    QPalette grey = notice->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    notice->setPalette(grey);

    MakeLabel(this, QStringLiteral("真实姓名:"), {16, 64});
    FEditCardName = MakeEdit(this, "editCardName", {84, 60, 200, 21});
    MakeLabel(this, QStringLiteral("身份证号:"), {16, 96});
    FEditCardId = MakeEdit(this, "EditCardId", {84, 92, 200, 21});

    auto* confirm = MakeButton(this, "Button1", QStringLiteral("确认"), {128, 128, 75, 25});
    auto* cancel = MakeButton(this, "Button2", QStringLiteral("取消"), {209, 128, 75, 25});
    connect(confirm, &QPushButton::clicked, this, &TFrmRealName::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmRealName::Button1Click() {
    // The service judges the name and number; an empty pair is its to refuse.
    if (!FRequests.RealNameParam(FEditCardName->text(), FEditCardId->text()))
        return;
    // Closed before the message, so the confirmation shows after the dialog is gone.
    close();
    Say(QStringLiteral("已完成认证！请重新登录进入游戏"), QStringLiteral("实名认证成功"),
        TBoxIcon::biInformation);
}

} // namespace tarn
