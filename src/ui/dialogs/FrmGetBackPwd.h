#pragma once

#include "ui/dialogs/AccountDialogBase.h"

class QLineEdit;
class QPushButton;

namespace tarn {

class IuAccountRequests;

// Password recovery through the security questions. Once sent, "提交" stays disabled until the
// dialog is closed or the gate refuses the recovery.
class TfrmGetBackPwd : public TAccountDialogBase {
public:
    explicit TfrmGetBackPwd(IuAccountRequests& requests, QWidget* parent = nullptr);

    void EnableOkButton();
    // Open with its request sent and not yet answered: the OK button stays disabled from the
    // press until the answer re-enables it.
    bool AwaitsAnswer() const;

    void done(int result) override;

private:
    void btnOKClick();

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
};

} // namespace tarn
