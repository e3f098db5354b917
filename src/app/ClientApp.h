#pragma once

#include "app/AccountFlow.h"
#include "app/Application.h"
#include "app/LaunchFlow.h"
#include "app/LauncherState.h"
#include "app/ServerSelectionFlow.h"
#include "app/UpdateFlow.h"
#include "log/MessageType.h"
#include "net/HttpClient.h"
#include "serverlist/ServerInfo.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tarn {

class IuAccountRequests;
class IuMainWindow;
class TListRetrieval;
struct TListEnvironment;
struct TUpdateItem;

// The launcher's central object: owns the server information and the flows (account, launch,
// update, server selection), wires them to each other through the narrow hosts they declare,
// drives the start-up pass, and answers the skinned controls through IuApplication. It never
// touches a widget; it asks the main window (IuMainWindow) to show what it decides.
class TuClientApp : public QObject,
                    public IuApplication,
                    public IuAccountHost,
                    public IuLaunchHost,
                    public IuUpdateHost,
                    public IuServerSelectionHost {
    Q_OBJECT
public:
    // Loads the settings and the configuration record of exePath (by default the running
    // executable) and creates the timers, all stopped.
    explicit TuClientApp(const std::string& exePath = {}, QObject* parent = nullptr);
    // Starts from initial (what a branded build or a test brings); a record in the executable
    // replaces initial's.
    TuClientApp(const std::string& exePath, TLauncherState initial, QObject* parent = nullptr);
    ~TuClientApp() override; // saves the settings

    // IuApplication
    void StartGame() override;
    void ExitLauncher() override;
    void ShowNewAccount() override;
    void ShowChangePwd() override;
    void ShowGetBackPwd() override;
    void OpenURL(const QString& address) override;
    void ShowGameSetting() override;
    void StartRepair() override;
    void ToggleResolutionList() override;
    void ShowPhoneRegAccount() override;
    void SetLoginPasswd() override;
    void LoginQueryQQandWXUrl(int kind) override;
    void Start360() override;

    // The status line; safe from any thread (the call is handed to this object's thread).
    void Print(TMessageType kind, const QString& message) override;
    void PrintEx(const TUpdateItem* item, const QString& message) override;

    QString GetTitle() const override;
    // Called by the main window once its skin is applied: starts the start-up pass and fills
    // the remembered login.
    void Open();
    void SetButtonsEnabled(bool enabled);
    void LoadResolution();
    void ResolutionComboboxChange(int index, const QString& text);
    // The splash window's timer: reaps the game clients that have ended and performs a
    // deferred server probe. True when a client ended and leaves room for another: the launcher
    // shows itself again.
    bool WatchTimerTick();

    void SetMainForm(IuMainWindow* mainForm) { FMainForm = mainForm; }
    // What the launcher keeps for the whole run; the windows show it, the flows change it.
    TLauncherState& State() { return FState; }
    // What the account dialogs call.
    virtual IuAccountRequests& AccountRequests();
    IuMainWindow* MainForm() const override { return FMainForm; }

    bool AtCheckVer() const override { return FAtCheckVer; }
    TServerInfo& ServerInfo() override { return *FServerInfo; }
    const TServerInfo& ServerInfo() const override { return *FServerInfo; }

    // Addresses of the skin's home-page, pay-page and contact-page buttons.
    QString sHomePage;
    QString sPayPage;
    QString sContactPage;

    TListRetrieval& ListRetrieval() { return *FListRetrieval; }
    // Logins, scan logins and the account dialogs' requests.
    TAccountFlow& AccountFlow() { return *FAccountFlow; }
    // Client folder, game start and first-aid kit; its hooks are where the login and the
    // update passes join.
    TLaunchFlow& LaunchFlow() { return *FLaunchFlow; }
    // The download worker and the update passes.
    TUpdateFlow& UpdateFlow() { return *FUpdateFlow; }
    // The server choices and the probe of the chosen server's login gate.
    TServerSelectionFlow& ServerSelection() { return *FServerSelection; }

    // Fetches the notice page of the skin's browser (web addresses only) and shows it.
    void LoadWebPage(const QString& address);
    // The phone-code button was pressed.
    void PhoneLbMouseDown();

    // Shows the notice page and the server list, and picks the default server.
    void LoadGameList();

    QTimer* FTimer;
    QTimer* FMiniDownTimer;

    // For workers: runs step on this object's thread and waits for it (inline when already
    // there). Once the object is closing the step is skipped and the wait ends.
    void RunOnUi(const std::function<void()>& step);
    // Lets go of every worker that waits for this object; the destructor starts with it, and so
    // does ExitLauncher, so that nothing begun before the close acts after it.
    void BeginClosing() override;
    bool Closing() const override { return FClosing; }
    // How long after a start-up pass that obtained no lists the pass runs again.
    void SetListRetryDelay(int ms) { FListRetryMs = ms; }

signals:
    // The start-up pass has ended (FAtCheckVer is false from here on).
    void StartupPassFinished();
    // A status line has been shown.
    void StatusShown();

private:
    void StartupPass();
    TListEnvironment ListEnvironment();
    // The start-up steps that need the mod list only: the client folder and the client-package
    // pass. On this object's thread, once the lists' answer is known.
    void BeginListPasses(bool listsObtained);
    // The rest of the start-up pass, on this object's thread, once the server-list request has
    // ended: the passes that read the server list.
    void FinishStartupPass(bool listsObtained);
    // The end of the start-up pass; the launcher ends when it must not go on (its own update).
    void EndStartupPass(bool goOn);
    // No list service answered and no cached list stood in: says so and runs the pass again
    // after the retry delay.
    void RetryListsLater();
    TLaunchHooks UpdateLaunchHooks();
    // Runs work beside the window; workers are joined when the object goes.
    void StartWorker(std::function<void()> work);
    // An HTTP GET for a worker, given up as soon as the object starts closing.
    THttpResponse WorkerHttpGet(const std::string& url, THttpOptions options);

    // IuLaunchHost, IuUpdateHost
    void LoginParam(const QString& account, const QString& password) override;
    void ProbeServerWhenIdle() override;

    std::string FExePath;
    TLauncherState FState;
    bool FAtCheckVer = true;
    int FListRetryMs = 0;
    IuMainWindow* FMainForm = nullptr;
    std::unique_ptr<TServerInfo> FServerInfo;
    std::unique_ptr<TListRetrieval> FListRetrieval;
    TAccountFlow* FAccountFlow;             // a child of this object
    TServerSelectionFlow* FServerSelection; // a child of this object
    std::unique_ptr<TLaunchFlow> FLaunchFlow;
    std::unique_ptr<TUpdateFlow> FUpdateFlow;
    std::atomic<bool> FClosing = false;
    std::mutex FClosingLock;
    std::condition_variable FClosingSignal;
    std::mutex FWorkersLock;
    std::vector<std::thread> FWorkers;
};

} // namespace tarn
