#pragma once

#include "ui/dialogs/AccountDialogBase.h"

#include <chrono>

class QLineEdit;
class QPushButton;
class QTimer;

namespace tarn {

class IuAccountRequests;

// Password recovery through the security questions. Once sent, "提交" stays disabled until the
// dialog is closed, the gate refuses the recovery or the gate leaves it unanswered too long.
class TfrmGetBackPwd : public TAccountDialogBase {
public:
    explicit TfrmGetBackPwd(IuAccountRequests& requests, QWidget* parent = nullptr);

    void EnableOkButton();
    // How long a sent recovery waits for the gate's answer before the player is told.
    void SetAnswerTimeLimit(std::chrono::milliseconds limit);
    // Open with its request sent and not yet answered: the OK button stays disabled from the
    // press until the answer re-enables it.
    bool AwaitsAnswer() const;

    void done(int result) override;

private:
    void btnOKClick();
    void NoAnswer();

    IuAccountRequests& FRequests;
    QLineEdit* FEdtID;
    QLineEdit* FEdBtd;
    QLineEdit* FEdQ1;
    QLineEdit* FEdA1;
    QLineEdit* FEdQ2;
    QLineEdit* FEdA2;
    QLineEdit* FEdPwd;
    QPushButton* FBtnOK;
    QPushButton* FBitBtn2;
    QTimer* FAnswerTimer;
};

} // namespace tarn
