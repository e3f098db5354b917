#pragma once

#include "ui/dialogs/AccountDialogBase.h"

class QLineEdit;

namespace tarn {

class IuAccountRequests;

// Binding the player's real name after a scan login. Made for one showing: when it goes, the
// login it interrupted is dropped, so the player logs in anew once the name is bound.
class TFrmRealName : public TAccountDialogBase {
public:
    explicit TFrmRealName(IuAccountRequests& requests, QWidget* parent = nullptr);
    ~TFrmRealName() override;

private:
    void Button1Click();

    IuAccountRequests& FRequests;
    QLineEdit* FEditCardName;
    QLineEdit* FEditCardId;
};

} // namespace tarn
