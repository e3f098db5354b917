#pragma once

#include "serverlist/GateMessage.h"

#include <cstdint>
#include <string>

namespace tarn {

// The gate's replies to account actions.
inline constexpr uint16_t kGateAccountCreated = 504;
inline constexpr uint16_t kGateAccountRefused = 505;
inline constexpr uint16_t kGatePasswordChanged = 506;
inline constexpr uint16_t kGatePasswordChangeRefused = 507;
inline constexpr uint16_t kGatePasswordRetrieved = 508;
inline constexpr uint16_t kGatePasswordRetrievalRefused = 509;

// Caption of every reply box.
inline constexpr char kGateReplyCaption[] = "提示信息";

// The account dialogs a reply acts on: TFrmNewAccount, TFRMChangePWD and TfrmGetBackPwd.
enum class TGateDialog { None, NewAccount, ChangePassword, GetBackPassword };

// What the window does for a reply, in this order: enable EnableOkBefore's OK button, close
// CloseBefore, show a modal box with Text (lines separated by "\r") and, when ErrorIcon, the
// error icon, then close CloseAfter and enable EnableOkAfter's OK button.
struct TGateReply {
    bool Handled = false;                    // false: not a reply; the window does nothing
    TGateDialog Answers = TGateDialog::None; // the dialog whose request this reply answers
    std::string Text;
    bool ErrorIcon = false;
    TGateDialog EnableOkBefore = TGateDialog::None;
    TGateDialog CloseBefore = TGateDialog::None;
    TGateDialog CloseAfter = TGateDialog::None;
    TGateDialog EnableOkAfter = TGateDialog::None;
};

TGateReply DescribeGateReply(const TDefaultMessage& message);

// Whether a reply may act: only while the dialog it answers waits for it (dialogAwaits) and no
// other reply is being shown. A gate may send replies nobody asked for, as many as it likes,
// and each one acted on opens a modal box; the others are only logged.
bool GateReplyActs(const TGateReply& reply, bool dialogAwaits, bool replyShowing);

} // namespace tarn
