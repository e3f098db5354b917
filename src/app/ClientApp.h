#pragma once

#include "app/Application.h"
#include "log/MessageType.h"
#include "net/HttpClient.h"
#include "serverlist/GateFrame.h"
#include "serverlist/GateMessage.h"
#include "serverlist/ServerConnect.h"
#include "serverlist/ServerInfo.h"

#include <QAbstractSocket>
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

class QTcpSocket;

namespace tarn {

class IuAccountRequests;
class IuMainWindow;
class TAccountFlow;
class TLaunchFlow;
class TListRetrieval;
class TUpdateFlow;
struct TLaunchHooks;
struct TListEnvironment;
struct TUpdateItem;

// The launcher's central object: owns the server information, the gate socket and the timers
// that drive the launcher, and answers the skinned controls through IuApplication. It never
// touches a widget; it asks the main window (IuMainWindow) to show what it decides.
class TuClientApp : public QObject, public IuApplication {
    Q_OBJECT
public:
    // Loads the settings and the configuration record of exePath (by default the running
    // executable) and creates the timers, all stopped.
    explicit TuClientApp(const std::string& exePath = {}, QObject* parent = nullptr);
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
    void Print(TMessageType kind, const QString& message);
    void PrintEx(const TUpdateItem* item, const QString& message);

    QString GetTitle() const;
    // Called by the main window once its skin is applied: starts the start-up pass and fills
    // the remembered login.
    void Open();
    void SetButtonsEnabled(bool enabled);
    void LoadResolution();
    void ResolutionComboboxChange(int index, const QString& text);
    int GetMaxClient() const;

    void SetMainForm(IuMainWindow* mainForm) { FMainForm = mainForm; }
    // What the account dialogs call.
    virtual IuAccountRequests& AccountRequests();
    IuMainWindow* MainForm() const { return FMainForm; }

    bool AtCheckVer() const { return FAtCheckVer; }
    TServerInfo& ServerInfo() { return *FServerInfo; }

    // Addresses of the skin's home-page, pay-page and contact-page buttons.
    QString sHomePage;
    QString sPayPage;
    QString sContactPage;

    // Set by the server-list loading when the selected server should be connected once the
    // window runs; the splash window's timer performs it.
    bool AutoConnectPending = false;
    void ConnectSelectedServer();

    TListRetrieval& ListRetrieval() { return *FListRetrieval; }
    // Logins, scan logins and the account dialogs' requests.
    TAccountFlow& AccountFlow() { return *FAccountFlow; }
    // Client folder, game start and first-aid kit; its hooks are where the login and the
    // update passes join.
    TLaunchFlow& LaunchFlow() { return *FLaunchFlow; }
    // The download worker and the update passes.
    TUpdateFlow& UpdateFlow() { return *FUpdateFlow; }

    // Fetches the notice page of the skin's browser (web addresses only) and shows it.
    void LoadWebPage(const QString& address);
    // The phone-code button was pressed.
    void PhoneLbMouseDown();

    // Server selection and the gate probe. Servers are named by their index in the server list,
    // so a node never outlives its entry; -1 is a node without a server (a group).
    void TreeMouseDown(bool onNode, int serverIndex);
    void ConnectServer(bool onNode, int serverIndex);
    void ServerComboboxChange(int serverIndex);
    // Shows the server list in the tree and the combobox and picks the default server.
    void LoadGameList();
    QTcpSocket* ClientSocket() const { return FClientSocket; }
    bool Connected() const { return FConnected; }
    bool TryConnecting() const { return FTryConnecting; }

    uint32_t PhoneTickCount = 0; // tick count at which the phone-code countdown ends
    uint32_t QueryTickCount = 0; // tick count at which scan-login polling started

    QTimer* FTimer;
    QTimer* FMiniTimer;
    QTimer* FMiniDownTimer;
    QTimer* FTimerQuyery;

    // For workers: runs step on this object's thread and waits for it (inline when already
    // there). Once the object is closing the step is skipped and the wait ends.
    void RunOnUi(const std::function<void()>& step);
    // Lets go of every worker that waits for this object; the destructor starts with it, and so
    // does ExitLauncher, so that nothing begun before the close acts after it.
    void BeginClosing();
    bool Closing() const { return FClosing; }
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

    TServerItem* ServerAt(int index);
    // The common start of a server choice: buttons off, the entry checked (nullptr, with the
    // warning shown, when it cannot be connected), a pending attempt dropped.
    TServerItem* BeginServerChoice(int serverIndex);
    void OpenGateConnection(TServerItem& item, const std::string& address);
    void ClientSocketConnect();
    void ClientSocketDisconnect();
    void ClientSocketError(QAbstractSocket::SocketError error);
    void ClientSocketRead();
    void SendGateFrame(const std::string& payload);
    void HandleGateMessage(const std::string& message);

    std::string FExePath;
    bool FAtCheckVer = true;
    int FListRetryMs = 0;
    bool FTryConnecting = false;
    bool FConnected = false;
    bool FNeedTokenID = false;
    bool FShowingGateReply = false; // a gate reply's modal box is open
    IuMainWindow* FMainForm = nullptr;
    QTcpSocket* FClientSocket;
    std::unique_ptr<TServerInfo> FServerInfo;
    TServerConnectList FServerConnectList;
    TMessageCoder FMessageCoder;
    TGateReceiver FGateReceiver;
    TGateFrameCounter FCode;
    std::unique_ptr<TListRetrieval> FListRetrieval;
    TAccountFlow* FAccountFlow; // a child of this object
    std::unique_ptr<TLaunchFlow> FLaunchFlow;
    std::unique_ptr<TUpdateFlow> FUpdateFlow;
    std::atomic<bool> FClosing = false;
    std::mutex FClosingLock;
    std::condition_variable FClosingSignal;
    std::mutex FWorkersLock;
    std::vector<std::thread> FWorkers;
};

} // namespace tarn
