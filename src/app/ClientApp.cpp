/*
 * Runs the launcher application object. It builds the launcher state from the executable's record
 * and the local settings, owns the list-retrieval, update, launch, server-selection and account
 * flows, and forwards the skin's IuApplication calls to them. Startup is driven from a timer:
 * StartupPass fetches the server lists on a worker, returns BeginListPasses to the UI thread
 * through RunOnUi, then queues FinishStartupPass, which may update the launcher itself, run the
 * list passes or schedule a retry. Workers are kept in FWorkers under FWorkersLock. FClosing with
 * FClosingLock and FClosingSignal ends sleeps and waits, and makes transfers report cancellation
 * through their progress callback, once closing begins.
 */
#include "app/ClientApp.h"

#include "app/LocalSettings.h"
#include "app/MainWindowPort.h"
#include "config/AppendedData.h"
#include "launch/GameFamily.h"
#include "launch/VersionInfo.h"
#include "log/LogText.h"
#include "net/HttpClient.h"
#include "platform/Browser.h"
#include "platform/CodePage.h"
#include "platform/Executable.h"
#include "serverlist/GameType.h"
#include "serverlist/ListRetrieval.h"
#include "serverlist/ServerListCache.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace tarn {
namespace {

constexpr int kStartupPassMs = 10;
constexpr int kIdleMs = 10;
// RetryListsLater shows this as 30000 / 1000 = 30 seconds.
constexpr int kListRetryMs = 30000;

// The timer belongs to owner and is returned stopped.
QTimer* MakeTimer(QObject* owner, int intervalMs) {
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    return timer;
}

// Pages declare GBK through their content type now and then; everything else is UTF-8.
QString PageText(const THttpResponse& response) {
    // The content type is lower-cased and matched by substring, so "text/html; charset=GB2312"
    // goes through AnsiToUtf8.
    const QString type = QString::fromStdString(response.ContentType).toLower();
    if (type.contains("gbk") || type.contains("gb2312") || type.contains("gb18030"))
        return QString::fromStdString(AnsiToUtf8(response.Body));
    return QString::fromUtf8(response.Body.data(), static_cast<qsizetype>(response.Body.size()));
}

} // namespace

TuClientApp::TuClientApp(const std::string& exePath, QObject* parent)
    : TuClientApp(exePath, TLauncherState{}, parent) {}

// An empty exePath falls back to the running executable. The record must be loaded before the
// local settings, which are keyed by its title. FServerInfo must exist before TListRetrieval,
// which takes a reference to it. The selected server is reset to 0 after the settings load.
TuClientApp::TuClientApp(const std::string& exePath, TLauncherState initial, QObject* parent)
    : QObject(parent), FExePath(exePath.empty() ? RunningExecutablePath() : exePath),
      FState(std::move(initial)) {
    FState.HomePath = FolderOf(FExePath);
    if (!LoadExeInfo(FState.Record, FExePath))
        LogText("配置读取失败");
    LoadLocalSettings(FState.Record.sTitle, FState.Display);
    FServerInfo = std::make_unique<TServerInfo>();
    FListRetrieval =
        std::make_unique<TListRetrieval>(*FServerInfo, FState.GameType, ListEnvironment());
    FListRetrieval->LoadServerListCache();
    FUpdateFlow = std::make_unique<TUpdateFlow>(*this, FState);
    FLaunchFlow = std::make_unique<TLaunchFlow>(*this, FState, FExePath);
    FServerSelection = new TServerSelectionFlow(*this, FState, this);
    FState.Display.SelectedServerId = 0;
    FAtCheckVer = true;
    FListRetryMs = kListRetryMs;
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // Open starts FTimer, and StartupPass stops it at once, so each start runs one pass.
    // FMiniDownTimer is created here but not connected.
    FTimer = MakeTimer(this, kStartupPassMs);
    FMiniDownTimer = MakeTimer(this, kIdleMs);
    connect(FTimer, &QTimer::timeout, this, &TuClientApp::StartupPass);

    // Last, as it fills the request environment with this machine's values.
    FAccountFlow = new TAccountFlow(*this, FState, this);
    FUpdateFlow->SetLaunchHooks(UpdateLaunchHooks());
}

TuClientApp::~TuClientApp() {
    // Workers waiting for this thread, sleeping or transferring are let go before they are
    // joined, so closing the window never waits for the network.
    BeginClosing();
    // Transfers stop and leave their partial files for the next start.
    FUpdateFlow.reset();
    // The list is swapped out under the lock and joined outside it. FClosing is already set, so
    // StartWorker adds no thread during the joins.
    std::vector<std::thread> workers;
    {
        std::lock_guard guard(FWorkersLock);
        workers.swap(FWorkers);
    }
    for (std::thread& worker : workers)
        worker.join();
    SaveLocalSettings(FState.Record.sTitle, FState.Display);
}

// CachePath is computed once, from the title loaded at construction.
TListEnvironment TuClientApp::ListEnvironment() {
    TListEnvironment environment;
    environment.Print = [this](TMessageType kind, const std::string& text) {
        Print(kind, QString::fromStdString(text));
    };
    environment.RunOnUi = [this](const std::function<void()>& step) { RunOnUi(step); };
    environment.StartWorker = [this](std::function<void()> work) { StartWorker(std::move(work)); };
    environment.Http = [this](const std::string& url, const THttpOptions& options) {
        return WorkerHttpGet(url, options);
    };
    // Returns as soon as closing begins, or at once if it already has. Example: Sleep(30000)
    // returns after 2 s when closing starts at 2 s.
    environment.Sleep = [this](uint64_t ms) {
        std::unique_lock lock(FClosingLock);
        FClosingSignal.wait_for(lock, std::chrono::milliseconds(ms),
                                [this] { return FClosing.load(); });
    };
    environment.SetDisplayDefaults = [this](const TDisplayDefaults& defaults) {
        TDisplayState& state = FState.Display;
        state.FullScreen = defaults.FullScreen;
        state.VerticalSync = defaults.VerticalSync;
        state.Acceleration3D = defaults.Acceleration3D;
        if (defaults.ClearClassicInterface)
            state.ClassicInterface = false;
        // The size changes only when both dimensions are positive. ClassicInterface is only ever
        // cleared here, never set.
        if (defaults.Width > 0 && defaults.Height > 0) {
            state.DisplayWidth = defaults.Width;
            state.DisplayHeight = defaults.Height;
        }
    };
    environment.ReloadLocalSettings = [this] {
        LoadLocalSettings(FState.Record.sTitle, FState.Display);
    };
    environment.LoadGameList = [this] { LoadGameList(); };
    environment.CachePath = ServerListCachePath(FState.Record.sTitle);
    return environment;
}

// Any OnProgress in options is replaced, so every worker GET reports cancellation once closing
// begins. Options are taken by value, so the caller's copy keeps its own callback.
THttpResponse TuClientApp::WorkerHttpGet(const std::string& url, THttpOptions options) {
    options.OnProgress = [this](uint64_t, uint64_t) { return !FClosing; };
    return HttpGet(url, options);
}

// After closing begins, the work is dropped and never runs. Checking under FWorkersLock keeps it
// consistent with the destructor's swap.
void TuClientApp::StartWorker(std::function<void()> work) {
    std::lock_guard guard(FWorkersLock);
    if (!FClosing)
        FWorkers.emplace_back(std::move(work));
}

// The flag is set under the lock, so a waiter between testing its predicate and blocking cannot
// miss the notify.
void TuClientApp::BeginClosing() {
    {
        std::lock_guard lock(FClosingLock);
        FClosing = true;
    }
    FClosingSignal.notify_all();
}

void TuClientApp::RunOnUi(const std::function<void()>& step) {
    if (QThread::currentThread() == thread()) {
        step();
        return;
    }
    // A blocking queued call would wait for ever once the window's loop has ended while this
    // object waits to join the worker; the wait ends when the object starts closing instead.
    // The step runs only while the object is not closing, and closing is decided on this
    // object's thread, so a step never outlives the worker that waits for it.
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        this,
        [this, step, done] {
            if (!FClosing)
                step();
            std::lock_guard lock(FClosingLock);
            *done = true;
            FClosingSignal.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(FClosingLock);
    FClosingSignal.wait(lock, [this, &done] { return *done || FClosing.load(); });
}

// Rereads the record from the executable on every call and returns an empty title when that read
// fails.
QString TuClientApp::GetTitle() const {
    TExecutableStructure record;
    if (!ReadExeInfo(record, FExePath))
        return {};
    return QString::fromStdString(record.sTitle);
}

// Calls from other threads are queued back to this object's thread, so workers may print.
void TuClientApp::Print(TMessageType kind, const QString& message) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, kind, message] { Print(kind, message); }, Qt::QueuedConnection);
        return;
    }
    LogFormat("Print %s", message.toStdString().c_str());
    if (FMainForm)
        FMainForm->ShowStatus(MessageColour(kind), message);
    emit StatusShown();
}

void TuClientApp::PrintEx(const TUpdateItem*, const QString& message) {
    Print(TMessageType::mtNormal, message);
}

// The remembered password is filled even when it is empty, as long as an account was remembered.
void TuClientApp::Open() {
    FTimer->start();
    const TDisplayState& state = FState.Display;
    if (FMainForm && !state.RememberedAccount.empty())
        FMainForm->FillRememberedLogin(QString::fromStdString(state.RememberedAccount),
                                       QString::fromStdString(state.RememberedPassword));
}

void TuClientApp::SetButtonsEnabled(bool enabled) {
    if (FMainForm)
        FMainForm->SetButtonsEnabled(enabled);
}

void TuClientApp::StartupPass() {
    FTimer->stop();
    // The list requests block and may wait between gateway attempts, so they run beside the
    // window; their steps come back to this thread in order. What needs only the mod list (the
    // client folder and the client package) starts as soon as the lists' answer is known; what
    // reads the server list waits until its request has ended.
    TExecutableStructure record;
    ReadExeInfo(record, FExePath);
    const TListAddresses addresses{record.ServerListURL, record.ServerListURL2,
                                   record.ServerListURL3};
    // Local test mode has nothing to wait for; the list service may come back.
    const bool retryable = !addresses.Gateway.empty() && addresses.Gateway != "local";
    // Once closing has begun, StartWorker drops this job and no pass runs.
    StartWorker([this, addresses, retryable] {
        const bool listsObtained =
            FListRetrieval->CheckServerInfo(addresses, [this](bool obtained) {
                RunOnUi([this, obtained] { BeginListPasses(obtained); });
            });
        // This is queued only after CheckServerInfo has returned, so FinishStartupPass always
        // follows any BeginListPasses step.
        if (!FClosing)
            QMetaObject::invokeMethod(
                this,
                [this, listsObtained, retryable] {
                    FinishStartupPass(listsObtained);
                    if (!listsObtained && retryable)
                        RetryListsLater();
                },
                Qt::QueuedConnection);
    });
}

// singleShot with this as context is dropped if the object is destroyed first. The retry reruns
// the whole StartupPass, including the reread of the record.
void TuClientApp::RetryListsLater() {
    const int seconds = FListRetryMs / 1000;
    Print(TMessageType::mtError,
          QStringLiteral("无法连接服务器列表，请检查网络；%1秒后自动重试...").arg(seconds));
    QTimer::singleShot(FListRetryMs, this, &TuClientApp::StartupPass);
}

// Runs on the UI thread. The settings are reloaded here, after list retrieval may have changed the
// display defaults. The download opens only when the lists were obtained.
void TuClientApp::BeginListPasses(bool listsObtained) {
    LogFormat("lists obtained: %d", listsObtained ? 1 : 0);
    FLaunchFlow->SettleClientFolder();
    LoadLocalSettings(FState.Record.sTitle, FState.Display);
    LoadResolution();
    if (listsObtained)
        FUpdateFlow->OpenDown(false);
}

// Without lists, the pass ends and the launcher stays open. With lists, a self-update that
// replaced the launcher exits it instead of going on.
void TuClientApp::FinishStartupPass(bool listsObtained) {
    if (!listsObtained) {
        EndStartupPass(true);
        return;
    }
    FUpdateFlow->UpdateMySelf([this](bool replaced) {
        if (replaced) {
            EndStartupPass(false);
            return;
        }
        FLaunchFlow->CreateLauncherDesktopEntry();
        FUpdateFlow->RunServerListPasses();
        if (FServerInfo->FEnabledMini)
            FAccountFlow->FMiniTimer->start();
        EndStartupPass(true);
    });
}

// FAtCheckVer is cleared before the signal, so listeners see the pass as over.
void TuClientApp::EndStartupPass(bool goOn) {
    FAtCheckVer = false;
    emit StartupPassFinished();
    if (!goOn)
        ExitLauncher();
}

TLaunchHooks TuClientApp::UpdateLaunchHooks() {
    TLaunchHooks hooks;
    hooks.EnvFilePath = [this] { return GameEnvPath(FState.ClientFolder, FState.GameType); };
    hooks.Put360File = [this](bool bo64) { return FLaunchFlow->Put360File(bo64); };
    // The tool's start may end in a message box, which belongs to the window's thread.
    hooks.FindAndStart360 = [this](bool bo64) {
        RunOnUi([this, bo64] { FLaunchFlow->FindAndStart360(bo64); });
    };
    hooks.FileDescription = [](const std::string& path) { return GetFileDescription(path); };
    return hooks;
}

// Without a main form, 0 components are passed and no list is filled.
void TuClientApp::LoadResolution() {
    const int components = FMainForm ? FMainForm->ComponentCount() : 0;
    tarn::LoadResolution(components, FState.Display);
    if (!FMainForm)
        return;
    QStringList texts;
    for (std::string_view text : kResolutionTexts)
        texts << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    FMainForm->FillResolutionLists(texts, FState.Display.ResolutionIndex);
}

void TuClientApp::ResolutionComboboxChange(int index, const QString& text) {
    tarn::ResolutionComboboxChange(index, text.toStdString(), FState.Display);
}

// The server probe runs on every tick, whatever the reap reports.
bool TuClientApp::WatchTimerTick() {
    const bool room = FLaunchFlow->ReapEndedClients();
    FServerSelection->ProbeIfPending();
    return room;
}

// Non-web addresses are skipped and failed downloads are only logged. The page reaches the form
// only if it still exists when the queued call runs.
void TuClientApp::LoadWebPage(const QString& address) {
    const std::string url = address.toStdString();
    if (!IsWebAddress(url)) {
        LogFormat("skipped notice page %s", url.c_str());
        return;
    }
    // The request blocks, so it runs beside the window; the page comes back queued.
    StartWorker([this, url] {
        THttpResponse response = WorkerHttpGet(url, THttpOptions{});
        if (!response.Ok) {
            LogFormat("notice page %s: %s", url.c_str(), response.Error.c_str());
            return;
        }
        const QString html = PageText(response);
        QMetaObject::invokeMethod(
            this,
            [this, html] {
                if (FMainForm)
                    FMainForm->ShowWebPage(html);
            },
            Qt::QueuedConnection);
    });
}

// The notice page loads only when the form names a start address. The server list is shown either
// way.
void TuClientApp::LoadGameList() {
    if (!FMainForm)
        return;
    const QString notice = FMainForm->WebBrowserStartAddress();
    if (!notice.isEmpty())
        LoadWebPage(notice);
    FServerSelection->ShowServerList();
}

void TuClientApp::ProbeServerWhenIdle() {
    FServerSelection->ProbeWhenIdle();
}

void TuClientApp::StartGame() {
    FLaunchFlow->StartGame();
}

IuAccountRequests& TuClientApp::AccountRequests() {
    return *FAccountFlow;
}

void TuClientApp::PhoneLbMouseDown() {
    FAccountFlow->PhoneLbMouseDown();
}

void TuClientApp::LoginParam(const QString& account, const QString& password) {
    FAccountFlow->LoginParam(account, password);
}

// Closing is set first so that sleeping and waiting workers let go before the application quits.
void TuClientApp::ExitLauncher() {
    BeginClosing();
    FServerSelection->CloseGate();
    QCoreApplication::quit();
}

void TuClientApp::ShowNewAccount() {
    if (FMainForm)
        FMainForm->ShowAccountDialog(TAccountDialog::adNewAccount);
}
void TuClientApp::ShowChangePwd() {
    if (FMainForm)
        FMainForm->ShowAccountDialog(TAccountDialog::adChangePwd);
}
void TuClientApp::ShowGetBackPwd() {
    if (FMainForm)
        FMainForm->ShowAccountDialog(TAccountDialog::adGetBackPwd);
}

void TuClientApp::OpenURL(const QString& address) {
    const std::string url = address.toStdString();
    LogFormat("OpenURL %s", url.c_str());
    // Only web addresses: the address comes from the skin and must not open local files.
    if (!IsWebAddress(url)) {
        LogFormat("OpenURL refused: %s", url.c_str());
        return;
    }
    // The player clicked a link: when nothing can show it, say so and where it leads.
    const QString noBrowser = QStringLiteral("没有找到可以打开网页的浏览器，请手动访问 ") + address;
    // The callback posts to the application instance and checks self there, so the message is
    // dropped if this object has been destroyed by then.
    QPointer<TuClientApp> self(this);
    const auto sayNoBrowser = [self, noBrowser] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, noBrowser] {
                if (self)
                    self->Print(TMessageType::mtError, noBrowser);
            },
            Qt::QueuedConnection);
    };
    // A false return means no opener started, and the message is printed at once.
    if (!OpenUrlInBrowser(url, sayNoBrowser)) {
        LogFormat("OpenURL: no browser opener could be started for %s", url.c_str());
        Print(TMessageType::mtError, noBrowser);
    }
}

// Settings are saved only when the dialog returns true.
void TuClientApp::ShowGameSetting() {
    if (FMainForm && FMainForm->ShowGameSettingDialog())
        SaveLocalSettings(FState.Record.sTitle, FState.Display);
}

void TuClientApp::StartRepair() {
    FUpdateFlow->OpenDown(false);
}

void TuClientApp::ToggleResolutionList() {
    if (FMainForm)
        FMainForm->ToggleResolutionList();
}

void TuClientApp::ShowPhoneRegAccount() {
    if (FMainForm)
        FMainForm->ShowAccountDialog(TAccountDialog::adPhoneRegAccount);
}

void TuClientApp::SetLoginPasswd() {
    FAccountFlow->SetLoginPasswd();
}

void TuClientApp::LoginQueryQQandWXUrl(int kind) {
    FAccountFlow->LoginQueryQQandWXUrl(kind);
}

// Differs from StartRepair only in the flag passed to OpenDown.
void TuClientApp::Start360() {
    FUpdateFlow->OpenDown(true);
}

} // namespace tarn
