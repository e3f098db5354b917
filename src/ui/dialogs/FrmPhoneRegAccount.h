#pragma once

#include "ui/dialogs/AccountDialogBase.h"

#include <cstdint>
#include <functional>

class QLineEdit;
class QPushButton;
class QTimer;

namespace tarn {

class IuAccountRequests;

// Registration with a phone number and the code sent to it. It keeps its texts and its
// countdown between openings.
class TFrmPhoneRegAccount : public TAccountDialogBase {
public:
    // Milliseconds of a monotonic clock; replaceable so that the countdown can be driven.
    using TTickSource = std::function<uint64_t()>;

    explicit TFrmPhoneRegAccount(IuAccountRequests& requests, QWidget* parent = nullptr,
                                 TTickSource tickCount = {});

    // One step of the code button's countdown; Timer1 runs it every second.
    void Timer1Timer();

private:
    void SendRegPhoneBtnClick();
    void sbOKClick();
    void Complain(QLineEdit* edit, const QString& text);

    IuAccountRequests& FRequests;
    TTickSource FTickCount;
    QLineEdit* FEdID;
    QLineEdit* FEdPwd;
    QLineEdit* FEditPasswd;
    QPushButton* FSendRegPhoneBtn;
    QTimer* FTimer1;
    uint64_t FPhoneRegTickCount = 0;
};

} // namespace tarn
