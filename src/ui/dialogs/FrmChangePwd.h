#pragma once

#include "ui/dialogs/AccountDialogBase.h"

class QLineEdit;
class QPushButton;

namespace tarn {

class IuAccountRequests;

// The password change. A refused change keeps "提交" disabled until the dialog is closed, so
// the same request is not sent twice by accident.
class TFRMChangePWD : public TAccountDialogBase {
public:
    explicit TFRMChangePWD(IuAccountRequests& requests, QWidget* parent = nullptr);

    void EnableOkButton();
    // Open with its request sent and not yet answered: the OK button stays disabled from the
    // press until the answer re-enables it.
    bool AwaitsAnswer() const;

    void done(int result) override;

private:
    void btnOKClick();

    IuAccountRequests& FRequests;
    QLineEdit* FEdtID;
    QLineEdit* FEdtOld;
    QLineEdit* FEdtNew;
    QLineEdit* FEdtNew1;
    QPushButton* FBtnOK;
    QPushButton* FBitBtn2;
};

} // namespace tarn
