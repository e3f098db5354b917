/*
 * Password recovery dialog: seven labelled edits laid out in a loop, all required on submit, whose
 * texts go to IuAccountRequests::SendGetBackPassWord. Submitting disables the button and starts a
 * single-shot timer. EnableOkButton stops the timer and re-enables the button; if the timer fires
 * first, NoAnswer re-enables it and warns the player. done stops the timer and clears everything,
 * so a closed dialog cannot later raise the warning.
 */
#include "ui/dialogs/FrmGetBackPwd.h"

#include "app/AccountRequests.h"
#include "ui/dialogs/DialogControls.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <utility>

namespace tarn {
namespace {

// Default wait for the gate's answer; SetAnswerTimeLimit can replace it.
constexpr std::chrono::seconds kAnswerTimeLimit{30};

} // namespace

TfrmGetBackPwd::TfrmGetBackPwd(IuAccountRequests& requests, QWidget* parent)
    : TAccountDialogBase(parent, "frmGetBackPwd", QStringLiteral("找回密码"), {262, 244},
                         TBorder::Single, false),
      FRequests(requests) {
    const std::pair<const char*, QString> rows[] = {
        {"edtID", QStringLiteral("帐号")},     {"edBtd", QStringLiteral("生日")},
        {"edQ1", QStringLiteral("问题一")},    {"edA1", QStringLiteral("答案一")},
        {"edQ2", QStringLiteral("问题二")},    {"edA2", QStringLiteral("答案二")},
        {"edPwd", QStringLiteral("新的密码")},
    };
    // Pointers to the member fields in the same order as rows, so the loop can store each created
    // edit in its field.
    QLineEdit** const edits[] = {&FEdtID, &FEdBtd, &FEdQ1, &FEdA1, &FEdQ2, &FEdA2, &FEdPwd};
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Rows sit 28 pixels apart from 12: the seventh (i = 6) has its edit at top 180 and its
        // label at 184, above the buttons at 212.
        const int top = 12 + static_cast<int>(i) * 28;
        MakeLabel(this, rows[i].second, {16, top + 4});
        *edits[i] = MakeEdit(this, rows[i].first, {96, top, 150, 21});
    }

    FBtnOK = MakeButton(this, "btnOK", QStringLiteral("提交"), {90, 212, 75, 25});
    FBtnOK->setDefault(true);
    FBitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral("取消"), {171, 212, 75, 25});
    connect(FBtnOK, &QPushButton::clicked, this, &TfrmGetBackPwd::btnOKClick);
    connect(FBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    FAnswerTimer = new QTimer(this);
    FAnswerTimer->setSingleShot(true);
    FAnswerTimer->setInterval(kAnswerTimeLimit);
    connect(FAnswerTimer, &QTimer::timeout, this, &TfrmGetBackPwd::NoAnswer);
}

void TfrmGetBackPwd::SetAnswerTimeLimit(std::chrono::milliseconds limit) {
    FAnswerTimer->setInterval(limit);
}

bool TfrmGetBackPwd::AwaitsAnswer() const {
    return isVisible() && !FBtnOK->isEnabled();
}

void TfrmGetBackPwd::EnableOkButton() {
    FAnswerTimer->stop();
    FBtnOK->setEnabled(true);
}

void TfrmGetBackPwd::NoAnswer() {
    // Without a word the dialog would look stuck: say so and let the player try again.
    FBtnOK->setEnabled(true);
    Say(QStringLiteral("服务器没有回应，密码未能找回。请稍后再试，或联系客服。"),
        QStringLiteral("提示"), TBoxIcon::biWarning);
}

void TfrmGetBackPwd::btnOKClick() {
    const std::pair<const QLineEdit*, QString> required[] = {
        {FEdtID, QStringLiteral("帐号不能为空")},   {FEdBtd, QStringLiteral("生日不能为空")},
        {FEdQ1, QStringLiteral("问题1不能为空")},   {FEdQ2, QStringLiteral("问题2不能为空")},
        {FEdA1, QStringLiteral("答案1不能为空")},   {FEdA2, QStringLiteral("答案2不能为空")},
        {FEdPwd, QStringLiteral("新密码不能为空")},
    };
    // Checking stops at the first field that is empty after trimming. The list's order checks both
    // questions before their answers.
    for (const auto& [edit, message] : required)
        if (edit->text().trimmed().isEmpty())
            return Say(message, QStringLiteral("提示"));

    FBtnOK->setEnabled(false);
    // Started just before sending, so the limit counts from the request.
    FAnswerTimer->start();
    FRequests.SendGetBackPassWord(FEdtID->text(), FEdPwd->text(), FEdQ1->text(), FEdA1->text(),
                                  FEdQ2->text(), FEdA2->text(), FEdBtd->text());
}

void TfrmGetBackPwd::done(int result) {
    // Stopped first so a pending timeout cannot report a missing answer after the dialog is gone.
    FAnswerTimer->stop();
    for (QLineEdit* edit : {FEdtID, FEdBtd, FEdQ1, FEdA1, FEdQ2, FEdA2, FEdPwd})
        edit->clear();
    FBtnOK->setEnabled(true);
    FBitBtn2->setEnabled(true);
    TAccountDialogBase::done(result);
}

} // namespace tarn
