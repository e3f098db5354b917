/*
 * Maps a decoded gate header to what the window does. DescribeGateReply switches on Ident over the
 * six account-reply codes. For each it picks the dialog answered, the dialog actions before or
 * after the box, and the box text; three helpers choose the refusal texts by Recog. Any other
 * Ident gives a default reply whose Handled is false. GateReplyActs then lets a described reply
 * act only while its dialog waits and no other reply is showing.
 */
#include "serverlist/GateReply.h"

namespace tarn {
namespace {

// The account name quoted by the "name taken" reply. Nothing in the launcher fills it: the
// accounts are made over the HTTP service, so the quote is always empty.
constexpr char kNewAccount[] = "";

// Recog picks the refusal text. Values other than -2, 0 and 1 fall to the generic text, which ends
// with the code; for example, recog 7 ends in "Code: 7".
std::string AccountRefusedText(int32_t recog) {
    switch (recog) {
    case -2:
        return "此帐号名被禁止使用！";
    case 0:
        return std::string("帐号 \"") + kNewAccount +
               "\" 已被其他的玩家使用了。\r请选择其它帐号名注册。";
    case 1:
        return "验证码输入错误，请重新输入！！！";
    default:
        return "帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: " + std::to_string(recog);
    }
}

// Any Recog other than -2, -1 and 0 reads as the short-new-password text, positive values
// included.
std::string PasswordChangeRefusedText(int32_t recog) {
    switch (recog) {
    case -2:
        return "此帐号被锁定！";
    case -1:
        return "输入的原始密码不正确！";
    case 0:
        return "输入的帐号不存在！！！";
    default:
        return "输入的新密码长度小于四位！";
    }
}

// Codes not listed, such as 1 or -4, get the unknown-error text.
std::string PasswordRetrievalRefusedText(int32_t recog) {
    switch (recog) {
    case -3:
        return "答案输入不正确！！！";
    case -2:
        return "此帐号被锁定！！！\r请稍候三分钟再重新执行此操作。";
    case -1:
        return "问题答案不正确！！！";
    case 0:
        return "输入的帐号不存在！！！";
    default:
        return "未知错误！";
    }
}

} // namespace

// Handled is set before the switch, so every named case returns it true. The default case returns
// a fresh reply, which drops that flag. Account creation acts on its dialog after the box;
// password change and retrieval act before it.
TGateReply DescribeGateReply(const TDefaultMessage& message) {
    TGateReply reply;
    reply.Handled = true;
    switch (message.Ident) {
    case kGateAccountCreated:
        reply.Answers = TGateDialog::NewAccount;
        reply.Text = "您的帐号创建成功。\r请妥善保管您的帐号和密码，\r"
                     "并且不要因任何原因把帐号和密码告诉任何其他人。";
        reply.CloseAfter = TGateDialog::NewAccount;
        break;
    case kGateAccountRefused:
        reply.Answers = TGateDialog::NewAccount;
        reply.Text = AccountRefusedText(message.Recog);
        reply.EnableOkAfter = TGateDialog::NewAccount;
        break;
    case kGatePasswordChanged:
        reply.Answers = TGateDialog::ChangePassword;
        reply.CloseBefore = TGateDialog::ChangePassword;
        reply.Text = "密码修改成功。";
        break;
    case kGatePasswordChangeRefused:
        reply.Answers = TGateDialog::ChangePassword;
        reply.EnableOkBefore = TGateDialog::ChangePassword;
        reply.Text = PasswordChangeRefusedText(message.Recog);
        break;
    case kGatePasswordRetrieved:
        reply.Answers = TGateDialog::GetBackPassword;
        reply.CloseBefore = TGateDialog::GetBackPassword;
        reply.Text = "密码找回成功。";
        break;
    case kGatePasswordRetrievalRefused:
        reply.Answers = TGateDialog::GetBackPassword;
        reply.EnableOkBefore = TGateDialog::GetBackPassword;
        reply.Text = PasswordRetrievalRefusedText(message.Recog);
        reply.ErrorIcon = true;
        break;
    default:
        return {};
    }
    return reply;
}

// Needs both Handled and a named dialog, so an unknown Ident never acts even while a dialog
// awaits.
bool GateReplyActs(const TGateReply& reply, bool dialogAwaits, bool replyShowing) {
    return reply.Handled && reply.Answers != TGateDialog::None && dialogAwaits && !replyShowing;
}

} // namespace tarn
