#pragma once

#include "ui/dialogs/AccountDialogBase.h"

class QLineEdit;

namespace tarn {

class IuAccountRequests;

// Binding the player's real name after a scan login. Made for one showing; the account flow
// drops the login it interrupted once it has closed, so the player logs in anew.
class TFrmRealName : public TAccountDialogBase {
public:
    explicit TFrmRealName(IuAccountRequests& requests, QWidget* parent = nullptr);

private:
    void Button1Click();

    IuAccountRequests& FRequests;
    QLineEdit* FEditCardName;
    QLineEdit* FEditCardId;
};

} // namespace tarn
