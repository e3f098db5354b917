/*
 * Runs the launcher's account operations: each one builds a signed request from the shared
 * launcher state through FieldSource, and SendPost posts it on a worker thread while a local event
 * loop keeps the window painting, then checks the reply and shows any failure. Login replies
 * become a TLoginDecision through ApplyLoginReply or ApplyScanLoginReply, and CarryOut acts on it
 * by starting the game, opening the sub-account or real-name dialog, or printing a hint, and then
 * clears session ids as the decision says. Two timers drive the phone-code countdown and the
 * scan-login poll, and both read time through FTick. FBusy counts this flow's open boxes, dialogs
 * and requests, and the poll skips its tick while that count is above zero.
 */
#include "app/AccountFlow.h"

#include "account/AccountPost.h"
#include "account/AccountService.h"
#include "account/DeviceIdentity.h"
#include "account/LoginReply.h"
#include "account/ReplyCheck.h"
#include "account/SmallInfo.h"
#include "app/FlowScopes.h"
#include "app/LauncherState.h"
#include "app/MainWindowPort.h"
#include "config/AppendedData.h"
#include "config/TarnSettings.h"
#include "log/LogText.h"
#include "log/Mask.h"
#include "platform/DeviceInfo.h"
#include "platform/TickCount.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

namespace tarn {
namespace {

constexpr int kCountdownTickMs = 1000;
constexpr int kScanPollMs = 3000;
constexpr uint32_t kPhoneCountdownMs = 60000;
// The poll stops once 60000 ms have passed since QueryTickCount. With ticks every 3000 ms, ticks
// at 3 s through 57 s query, which is at most 19 queries, and the tick at 60 s stops the timer.
constexpr uint32_t kScanLoginLimitMs = 60000;
// Only this nType starts the button countdown in PhoneCodeParam.
constexpr int kLoginCodeType = 5;
const char* const kIncompleteLogin = "登录失败，服务器返回的登录信息不完整";

} // namespace

// FTick truncates the tick counter to 32 bits, so it wraps; the countdown and the poll limit
// compare unsigned differences to get through the wrap. SetTickSource can replace the counter.
TAccountFlow::TAccountFlow(IuAccountHost& host, TLauncherState& state, QObject* parent)
    : QObject(parent), FMiniTimer(new QTimer(this)), FTimerQuyery(new QTimer(this)), FHost(host),
      FState(state), FTick([] { return static_cast<uint32_t>(TickCountMs()); }) {
    FMiniTimer->setInterval(kCountdownTickMs);
    FTimerQuyery->setInterval(kScanPollMs);
    connect(FMiniTimer, &QTimer::timeout, this, &TAccountFlow::PhoneCountdown);
    connect(FTimerQuyery, &QTimer::timeout, this, &TAccountFlow::ScanLoginPoll);
    // Reading the machine takes a few milliseconds, so it is done here, once, on this thread.
    TRequestEnvironment& environment = FState.Request;
    environment.os = GetOSName();
    environment.device_id = MakeDeviceId();
}

// The method is const, but FState is a reference, so it writes the currently selected resolution
// into the shared request environment. Each request then carries the resolution chosen at the
// moment it is built.
TFieldSource TAccountFlow::FieldSource() const {
    TRequestEnvironment& environment = FState.Request;
    environment.width = FState.Display.ResolutionWidth;
    environment.height = FState.Display.ResolutionHeight;
    return TFieldSource{FState.Record, FState.Display.SelectedServerId, environment,
                        FState.Session};
}

// Nothing is shown when there is no main window. The busy scope covers the modal box, so a
// scan-poll tick that fires during it is skipped.
void TAccountFlow::ShowError(const std::string& text) {
    if (IuMainWindow* window = FHost.MainForm()) {
        TBusyScope open(FBusy);
        window->ShowMessageBox(QString::fromStdString(text), QStringLiteral("提示"),
                               TBoxIcon::biError);
    }
}

// The worker captures the response, loop, url, list and flags by reference, which holds only
// because join runs before this function returns. It captures options by value, so that its
// progress callback reads the abandoned flag.
THttpResponse TAccountFlow::PostBesideWindow(const std::string& url, const TEntryList& list) {
    // The window keeps painting and the timers keep firing while the request runs, but no
    // input reaches it: the flow goes on only with the reply.
    THttpResponse response;
    QEventLoop loop;
    std::atomic<bool> replied = false;
    std::atomic<bool> abandoned = false;
    THttpOptions options = FPostOptions;
    options.OnProgress = [&abandoned](uint64_t, uint64_t) { return !abandoned; };
    std::thread worker([&response, &loop, &url, &list, &replied, options] {
        response = PostAccountRequest(url, list, options);
        replied = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // When closing has already begun, the loop is not entered and the function goes straight on to
    // mark the request abandoned and join.
    if (!FHost.Closing()) {
        TWaitCursor wait;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The loop ends before the reply only when the application quits (a signal, the close
    // button, the last window closed): the request is given up and the launcher is closing.
    if (!replied)
        FHost.BeginClosing();
    // This is set before the join, so from then on the progress callback returns false for a
    // request made during closing. Without it, the join would wait for the whole transfer.
    abandoned = FHost.Closing();
    worker.join();
    return response;
}

// The order is log, post, closing check, reply log, then CheckReply with aError. resultStr is set
// only when the reply is checked, and it is left untouched on the closing path.
bool TAccountFlow::SendPost(const TAccountRequest& request, const std::string& aError,
                            std::string& resultStr) {
    TBusyScope open(FBusy);
    LogText(SendLogLine(request.Signed));
    const THttpResponse response =
        PostBesideWindow(AccountBaseAddress() + request.Path, request.Signed);
    if (FHost.Closing()) {
        // The player has closed the launcher: what the reply would start must not happen.
        LogFormat("closing: %s not acted on", request.Path.c_str());
        return false;
    }
    // Logs the reply text on a transport success, otherwise the transport error.
    LogText(ReplyLogLine(response.Ok ? ReplyText(response) : response.Error));
    const TReplyOutcome outcome = CheckReply(response, aError, FState.Session);
    if (outcome.ShowMessage)
        ShowError(outcome.Message);
    resultStr = outcome.ResultStr;
    return outcome.Ok;
}

// The account and password go into the session before the request, so they stay there even when
// the login fails. Only the masked password is logged.
void TAccountFlow::LoginParam(const QString& account, const QString& password) {
    LogFormat("登录游戏 %s %s", account.toStdString().c_str(),
              MaskSecret(password.toStdString()).c_str());
    TAccountSession& session = FState.Session;
    session.account = account.toStdString();
    session.password = password.toStdString();
    const TAccountRequest request = LoginRequest(FieldSource(), account.toStdString(),
                                                 password.toStdString(), settings::kAccountSignKey);
    std::string result;
    if (SendPost(request, "登录失败", result))
        LoginParamReturn(account, result);
}

void TAccountFlow::LoginParamReturn(const QString& account, const std::string& st) {
    TAccountSession& session = FState.Session;
    CarryOut(ApplyLoginReply(account.toStdString(), st, session));
}

// nullopt (no switch on the skin) leaves the mode unchanged. A checked switch selects password
// mode and hides the phone button.
void TAccountFlow::SetLoginPasswd() {
    IuMainWindow* window = FHost.MainForm();
    if (!window)
        return;
    const std::optional<bool> checked = window->LoginExchangeChecked();
    if (!checked)
        return;
    FState.Session.password_mode = *checked;
    window->ShowPhoneButton(!*checked);
}

void TAccountFlow::PhoneLbMouseDown() {
    if (IuMainWindow* window = FHost.MainForm())
        PhoneCodeParam(kLoginCodeType, window->AccountText());
}

// The countdown starts only for the login code type and only when the skin has a phone button. The
// button shows "60" and is disabled until the first tick rewrites it.
bool TAccountFlow::PhoneCodeParam(int nType, const QString& phoneNumber) {
    LogFormat("发送手机短信 [%d]%s", nType, MaskSecret(phoneNumber.toStdString()).c_str());
    const TAccountRequest request = PhoneCodeRequest(
        FieldSource(), nType, phoneNumber.toStdString(), settings::kAccountSignKey);
    std::string result;
    if (!SendPost(request, "手机验证码", result))
        return false;
    ApplyPhoneCodeReply(nType, result, FState.Session);
    IuMainWindow* window = FHost.MainForm();
    if (nType == kLoginCodeType && window && window->HasPhoneButton()) {
        window->SetPhoneButton(QStringLiteral("60"), false);
        PhoneTickCount = FTick() + kPhoneCountdownMs;
        FMiniTimer->start();
    }
    return true;
}

// Example: PhoneTickCount = 4294967000 + 60000 wraps to 59704; one second later FTick() is 704, so
// left = 59000 and the button reads "59秒后". With 999 ms left, integer division shows "0秒后".
void TAccountFlow::PhoneCountdown() {
    IuMainWindow* window = FHost.MainForm();
    if (!window)
        return;
    // Unsigned difference, so the countdown survives the tick counter wrapping.
    const int32_t left = static_cast<int32_t>(PhoneTickCount - FTick());
    if (left > 0) {
        window->SetPhoneButton(QString::number(left / 1000) + QStringLiteral("秒后"), false);
        return;
    }
    FMiniTimer->stop();
    window->SetPhoneButton(window->PhoneButtonHint(), true);
}

// The reply's result text is discarded; only success or failure reaches the dialog.
bool TAccountFlow::ChangePasswdParam(const QString& sAccount, const QString& sPasswd1,
                                     const QString& sPasswd2, const QString& sCode) {
    LogFormat("用户修改密码 [%s]p1:%s p2:%s %s", sAccount.toStdString().c_str(),
              MaskSecret(sPasswd1.toStdString()).c_str(),
              MaskSecret(sPasswd2.toStdString()).c_str(), MaskSecret(sCode.toStdString()).c_str());
    const TAccountRequest request =
        ChangePasswdRequest(FieldSource(), sAccount.toStdString(), sPasswd1.toStdString(),
                            sPasswd2.toStdString(), sCode.toStdString(), settings::kAccountSignKey);
    std::string result;
    return SendPost(request, "用户修改密码", result);
}

// Logs the sub-account id, not the card name or number.
bool TAccountFlow::RealNameParam(const QString& cardName, const QString& cardId) {
    LogFormat("实名认证 %s", FState.Session.small_id.c_str());
    const TAccountRequest request =
        RealNameRequest(FieldSource(), cardName.toStdString(), cardId.toStdString(),
                        GetDeviceName(), GetEquipmentNum(), settings::kAccountSignKey);
    std::string result;
    return SendPost(request, "实名认证", result);
}

bool TAccountFlow::PhoneRegAccountParam(const QString&, const QString&, const QString&,
                                        const QString&, const QString&, const QString&) {
    // The service offers no phone registration; the dialog stays open.
    return false;
}

void TAccountFlow::SendGetBackPassWord(const QString&, const QString&, const QString&,
                                       const QString&, const QString&, const QString&,
                                       const QString&) {
    // The service offers no password recovery.
}

// Only records the choice; StartGame uses it.
void TAccountFlow::SelectSmallAccount(const TSmallInfo& entry) {
    TAccountSession& session = FState.Session;
    session.small_username = entry.username;
    session.small_id = entry.smallId;
    session.small_token = entry.stk;
}

// user_id takes small_id even when it is empty. In that case RequireUser then ends the login with
// the incomplete-login message.
void TAccountFlow::StartGame() {
    // The sub-account logs in with its own token when the reply gave it one.
    TAccountSession& session = FState.Session;
    session.user_id = session.small_id;
    if (!session.small_token.empty())
        session.token = session.small_token;
    StartLoggedInGame();
}

// Stopping the poll here means a scan login whose reply names no user is not queried again.
bool TAccountFlow::RequireUser() {
    if (!FState.Session.user_id.empty())
        return true;
    LogText("login reply without user_id; the login ends");
    FTimerQuyery->stop();
    ShowError(kIncompleteLogin);
    return false;
}

void TAccountFlow::StartLoggedInGame() {
    // The game start logs in when no user is set; after a login that would send the same
    // request again, and again with each reply that names no user.
    if (!RequireUser() || FHost.Closing())
        return;
    TBusyScope open(FBusy); // the game start may ask the player something
    FHost.StartGame();
}

// The JSON is parsed without exceptions, so invalid text gives a non-object and both fields read
// as empty. query_key is overwritten in every case and can be left empty. No page opens unless
// both fields are present.
void TAccountFlow::LoginQueryQQandWXUrl(int kind) {
    LogFormat("LoginQueryQQandWXUrl %d", kind);
    const TAccountRequest request =
        ThirdLoginUrlRequest(FieldSource(), kind, settings::kAccountSignKey);
    std::string result;
    if (!SendPost(request, "", result))
        return;
    const nlohmann::json data = nlohmann::json::parse(result, nullptr, false);
    const auto text = [&data](const char* name) {
        return data.is_object() && data.contains(name) && data[name].is_string()
                   ? data[name].get<std::string>()
                   : std::string();
    };
    FState.Session.query_key = text("query_key");
    const std::string page = text("third_login_url");
    if (FState.Session.query_key.empty() || page.empty())
        return;
    // A running poll goes on without a pause; its minute starts again.
    if (!FTimerQuyery->isActive())
        FTimerQuyery->start();
    // Set on every call, so a second scan login restarts the 60 s limit without stopping a running
    // poll.
    QueryTickCount = FTick();
    FHost.OpenURL(QString::fromStdString(page));
}

// The limit is checked before the busy count, so the poll still ends on time while a box or dialog
// stays open.
void TAccountFlow::ScanLoginPoll() {
    if (FTick() - QueryTickCount >= kScanLoginLimitMs) {
        FTimerQuyery->stop();
        return;
    }
    if (FBusy > 0)
        return;
    LoginQueryQQandWXQuery();
}

void TAccountFlow::LoginQueryQQandWXQuery() {
    const TAccountRequest request =
        ThirdLoginResultRequest(FieldSource(), settings::kAccountSignKey);
    std::string result;
    if (!SendPost(request, "", result))
        return;
    TAccountSession& session = FState.Session;
    CarryOut(ApplyScanLoginReply(result, session));
}

// The ids are cleared only after the action, so StartLoggedInGame and RequireUser still see the
// ids from this reply. For the same reason, lnNothing checks ClearUserId itself rather than the
// session.
void TAccountFlow::CarryOut(const TLoginDecision& decision) {
    switch (decision.Next) {
    case TLoginNext::lnStartGame:
        StartLoggedInGame();
        break;
    case TLoginNext::lnChooseSmallAccount:
        if (IuMainWindow* window = FHost.MainForm()) {
            TBusyScope open(FBusy);
            window->ShowSmallAccountDialog(decision.SmallAccounts);
        }
        break;
    case TLoginNext::lnRealName:
        // The real name is bound to the user of the reply.
        if (!RequireUser())
            break;
        if (IuMainWindow* window = FHost.MainForm()) {
            TBusyScope open(FBusy);
            window->ShowRealNameDialog();
        }
        break;
    case TLoginNext::lnNothing:
        // A login that starts nothing by itself leaves the player logged in: say what to do.
        if (!decision.ClearUserId && !FState.Session.user_id.empty())
            FHost.Print(TMessageType::mtNormal, QStringLiteral("登录成功，请点击开始游戏"));
        break;
    }
    TAccountSession& session = FState.Session;
    if (decision.ClearUserId)
        session.user_id.clear();
    if (decision.ClearSmallId)
        session.small_id.clear();
}

} // namespace tarn
