#pragma once

#include "account/AccountRequests.h"
#include "account/AccountService.h"
#include "app/AccountRequests.h"
#include "app/FlowHost.h"
#include "net/HttpClient.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QTimer;

namespace tarn {

struct TLauncherState;
struct TLoginDecision;

// What the account flow needs of the application besides the status line and the window.
class IuAccountHost : public IuFlowHost {
public:
    // The player has closed the launcher while a request ran: everything else lets go too.
    virtual void BeginClosing() = 0;
    // The game start at the end of a login.
    virtual void StartGame() = 0;
    // Opens a scan login's page in the browser.
    virtual void OpenURL(const QString& address) = 0;
};

// The account flows of the launcher: password and phone-code login, the phone-code countdown,
// scan login with its polling, and the requests of the account dialogs. Each request is posted
// beside the window while the windows take no input; the flow itself goes on in order with the
// reply, on the UI thread. Failures are reported to the player in message boxes.
class TAccountFlow : public QObject, public IuAccountRequests {
    Q_OBJECT
public:
    // Fills the request environment's os and device id and creates the timers, stopped.
    TAccountFlow(IuAccountHost& host, TLauncherState& state, QObject* parent);

    // IuAccountRequests
    bool PhoneCodeParam(int nType, const QString& phoneNumber) override;
    bool ChangePasswdParam(const QString& sAccount, const QString& sPasswd1,
                           const QString& sPasswd2, const QString& sCode) override;
    bool RealNameParam(const QString& cardName, const QString& cardId) override;
    bool PhoneRegAccountParam(const QString& sId, const QString& sCode, const QString& sUserName,
                              const QString& sPasswd2, const QString& truename,
                              const QString& idCard) override;
    void SendGetBackPassWord(const QString& id, const QString& newPass, const QString& q1,
                             const QString& a1, const QString& q2, const QString& a2,
                             const QString& birthday) override;
    void SelectSmallAccount(const TSmallInfo& entry) override;
    void StartGame() override;

    // The password (or phone-code) login; on success the game starts, possibly after the
    // sub-account choice.
    void LoginParam(const QString& account, const QString& password);
    void LoginParamReturn(const QString& account, const std::string& st);
    // Takes the login mode from the skin's switch.
    void SetLoginPasswd();
    // The phone-code button: a login code for the account text.
    void PhoneLbMouseDown();
    // FMiniTimer's tick.
    void PhoneCountdown();
    // Starts a scan login: kScanLoginWeChat or kScanLoginQQ.
    void LoginQueryQQandWXUrl(int kind);
    void LoginQueryQQandWXQuery();
    // FTimerQuyery's tick: polls until a minute has passed since the page opened. A tick while
    // a message box, dialog or request of this flow is open is skipped, so that one completed
    // scan login never opens a second dialog over the first.
    void ScanLoginPoll();

    // The millisecond tick counter the countdown and the poll limit read.
    void SetTickSource(std::function<uint32_t()> tick) { FTick = std::move(tick); }
    // How long a request may take in all before it is given up (the service's own limit unless
    // set), so that a silent service can be waited out quickly.
    void SetPostTimeoutMs(long ms) { FPostOptions.TimeoutMs = ms; }

    QTimer* FMiniTimer;          // the phone-code countdown, every second
    QTimer* FTimerQuyery;        // the scan-login poll, every 3 s
    uint32_t PhoneTickCount = 0; // tick count at which the phone-code countdown ends
    uint32_t QueryTickCount = 0; // tick count at which scan-login polling started

private:
    // Posts a request and checks its reply; on failure the player has been told.
    bool SendPost(const TAccountRequest& request, const std::string& aError,
                  std::string& resultStr);
    THttpResponse PostBesideWindow(const std::string& url, const TEntryList& list);
    void ShowError(const std::string& text);
    TFieldSource FieldSource() const;
    // Continues a login as its reply decided: game start or a dialog, then the session cleared.
    void CarryOut(const TLoginDecision& decision);
    // True when the login's reply named a user; otherwise the login ends with a message and a
    // scan login stops polling, so that nothing asks the service again for it.
    bool RequireUser();
    // The game start at the end of a login.
    void StartLoggedInGame();

    IuAccountHost& FHost;
    TLauncherState& FState;
    std::function<uint32_t()> FTick;
    THttpOptions FPostOptions = AccountPostOptions();
    int FBusy = 0; // message boxes, dialogs and requests of this flow open right now
};

} // namespace tarn
