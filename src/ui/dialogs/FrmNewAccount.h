#pragma once

#include "ui/dialogs/AccountDialogBase.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tarn {

// Registration of a new account. Accounts are made through the operator's site, so OK sends
// nothing and tells the player so; the gate's replies close the dialog or enable OK.
class TFrmNewAccount : public TAccountDialogBase {
public:
    explicit TFrmNewAccount(QWidget* parent = nullptr);

    // Enables both buttons; called before each showing.
    void Initializa();
    void EnableOkButton();
    // Open with its request sent and not yet answered: the OK button stays disabled from the
    // press until the answer re-enables it.
    bool AwaitsAnswer() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sbOKClick();

    QTabWidget* FRegPage;
    QLineEdit* FEdID;
    QLineEdit* FEdPwd;
    QLineEdit* FEdPwd1;
    QLineEdit* FEdName;
    QLineEdit* FEdQ1;
    QLineEdit* FEdA1;
    QPushButton* FSbOK;
    QPushButton* FBtnCancel;
};

} // namespace tarn
