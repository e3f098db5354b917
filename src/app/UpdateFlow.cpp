/*
 * Runs the launcher's update work off the UI thread and shows it on the UI thread. The
 * client-package pass is one TDownLoads worker on its own thread writing into FShared, while a 30
 * ms timer mirrors FShared into the window through FMirror and ends the pass when a frame says so.
 * Self-update and system or background file passes go into a queue run one after another on a
 * single pass thread, and their progress reaches the window through queued OnUi steps. FClosing,
 * set first by the destructor, stops posting, stops running passes and ends the pass thread.
 */
#include "app/UpdateFlow.h"

#include "app/LauncherState.h"
#include "app/MainWindowPort.h"
#include "config/AppendedData.h"
#include "config/Utf8Path.h"
#include "launch/GameFamily.h"
#include "log/LogText.h"
#include "platform/Executable.h"
#include "platform/ProcessStart.h"
#include "serverlist/GameType.h"
#include "update/SelfUpdate.h"
#include "update/UpdateTool.h"

#include <QCoreApplication>
#include <filesystem>

namespace tarn {
namespace {

constexpr int kMirrorMs = 30;

// The client the player can start, whatever an update pass left undone.
bool ClientExecutablePresent(const TLauncherState& state) {
    // Empty folder or any filesystem error counts as no client.
    const std::string& folder = state.ClientFolder;
    std::error_code error;
    return !folder.empty() &&
           std::filesystem::is_regular_file(
               Utf8Path(folder + std::string(GameFamilyOf(state.GameType).ClientExecutable)),
               error);
}

} // namespace

// The timer is parented to this object, so it dies with it; DownState starts at fetching info
// before any pass runs.
TUpdateFlow::TUpdateFlow(IuUpdateHost& host, const TLauncherState& state, QObject* parent)
    : QObject(parent), FHost(host), FState(state), FTimer(new QTimer(this)) {
    FTimer->setInterval(kMirrorMs);
    connect(FTimer, &QTimer::timeout, this, &TUpdateFlow::DoTimer);
    FClock.start();
    FShared.DownState = kDownFetchInfo;
}

TUpdateFlow::~TUpdateFlow() {
    // Set first: from here OnUi posts nothing, the Stopped callbacks of running passes return true
    // and RunPasses ends instead of taking more work.
    FClosing = true;
    FTimer->stop();
    if (FWorker) {
        FWorker->Stop();
        FWorker->Terminate();
    }
    if (FWorkerThread.joinable())
        FWorkerThread.join();
    {
        std::lock_guard lock(FPassLock);
        // Queued passes are dropped, and the notify wakes a pass thread waiting on an empty queue
        // so the join can return.
        FPasses.clear();
    }
    FPassSignal.notify_all();
    if (FPassThread.joinable())
        FPassThread.join();
}

// Queued, so the step runs in this object's thread's event loop, the UI thread, even when called
// from a worker or pass thread.
void TUpdateFlow::OnUi(std::function<void()> step) {
    if (!FClosing)
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

// Gathered on the UI thread when a pass opens; Win64 follows the pointer size of this build, not
// of the system.
TDownEnvironment TUpdateFlow::Environment() const {
    const TServerInfo& info = FHost.ServerInfo();
    TDownEnvironment environment;
    environment.ClientFolder = FState.ClientFolder;
    environment.LauncherFolder = FState.HomePath;
    environment.Morrow = FState.GameType == kMorrowGameType;
    environment.WinURL = info.Modinfo().WinUrl();
    environment.ResVer = info.Modinfo().Ver();
    environment.AppName = FState.Record.sAppName;
    environment.GMChannel = FState.Record.nGMChannel;
    environment.GMNum = FState.Record.nGMNum;
    environment.Win64 = sizeof(void*) == 8;
    environment.EnvFilePath = FHooks.EnvFilePath;
    environment.Put360File = FHooks.Put360File;
    environment.FindAndStart360 = FHooks.FindAndStart360;
    environment.FileDescription = FHooks.FileDescription;
    return environment;
}

void TUpdateFlow::OpenDown(bool bo360) {
    IuMainWindow* window = FHost.MainForm();
    if (window)
        window->SetServerTreeEnabled(false);
    // Re-read on every call, even while a pass runs and the call returns early below.
    FLabel = window && window->HasInfoLabel();
    FCurBar = window && window->HasCurProgressBar();
    FMaxBar = window && window->HasAllProgressBar();
    if (FWorker)
        return;
    // Without a client folder only a bo360 pass proceeds; the skipped pass gives the tree back at
    // once.
    if (FState.ClientFolder.empty() && !bo360) {
        LogText("client-package pass skipped: no client folder");
        if (window)
            window->SetServerTreeEnabled(true);
        return;
    }
    // Every pass starts from the beginning, so a later pass does its work too.
    FShared.DownState = kDownFetchInfo;
    FShared.CurrentJob = nullptr;
    FShared.CurrentIndex = 0;
    FShared.JobCount = 0;
    FShared.PassFailed = false;
    FShared.SetStatusText({});
    if (window)
        window->ShowStandingNotice(kColourRed, {});
    // A fresh mirror, so the previous pass's progress is not carried into this one.
    FMirror = TDownMirror();
    FWorker = std::make_unique<TDownLoads>(FShared, Environment(), bo360, false);
    // The thread gets a raw pointer; FWorker owns the worker until FinishPass has joined the
    // thread.
    FWorkerThread = std::thread([worker = FWorker.get()] { worker->Execute(); });
    FTimer->start();
}

void TUpdateFlow::DoTimer() {
    const TMirrorFrame frame = FMirror.Tick(FShared, FClock.elapsed());
    IuMainWindow* window = FHost.MainForm();
    if (window) {
        if (FLabel && frame.Text) {
            QString text = QString::fromStdString(*frame.Text);
            // The short text is used only when the full one does not fit the label.
            if (frame.ShortText && !window->StatusFits(text))
                text = QString::fromStdString(*frame.ShortText);
            window->ShowStatus(frame.Colour, text);
        }
        if (FCurBar && frame.CurBar)
            window->SetCurProgress(frame.CurBar->Max, frame.CurBar->Position);
        if (FMaxBar && frame.AllBar)
            window->SetAllProgress(frame.AllBar->Max, frame.AllBar->Position);
        if (frame.FillBars) {
            if (FCurBar)
                window->SetCurProgress(1, 1);
            if (FMaxBar)
                window->SetAllProgress(1, 1);
        }
    }
    if (frame.Closing)
        FinishPass();
}

void TUpdateFlow::FinishPass() {
    FTimer->stop();
    // Joined before the reset, so the worker is never freed while its thread still runs.
    if (FWorkerThread.joinable())
        FWorkerThread.join();
    FWorker.reset();
    IuMainWindow* window = FHost.MainForm();
    if (window)
        window->SetServerTreeEnabled(true);
    // A server list that arrived during the pass found the tree switched off and left the
    // chosen server unprobed; the splash timer probes it now. After a failed pass the installed
    // client can still be played, so the server is probed too, and the reason stays in view
    // beside the status line the probe takes over. Without a client the status line keeps
    // saying why; choosing a server still probes it.
    const bool failed = FShared.PassFailed;
    if (failed && !ClientExecutablePresent(FState))
        return;
    if (failed && window) {
        const std::string why = FShared.GetStatusText();
        LogFormat("the update pass failed, the installed client stays playable: %s", why.c_str());
        window->ShowStandingNotice(kColourRed, QString::fromStdString(why));
    }
    FHost.ProbeServerWhenIdle();
}

void TUpdateFlow::QueuePass(std::function<void()> work) {
    {
        std::lock_guard lock(FPassLock);
        FPasses.push_back(std::move(work));
    }
    FPassSignal.notify_all();
    // The thread starts with the first pass and then serves every later one; a notify before it
    // starts is harmless because the wait checks the queue.
    if (!FPassThread.joinable())
        FPassThread = std::thread([this] { RunPasses(); });
}

void TUpdateFlow::RunPasses() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(FPassLock);
            FPassSignal.wait(lock, [this] { return FClosing || !FPasses.empty(); });
            if (FClosing)
                return;
            // Taken out under the lock and run without it, so QueuePass can add work while a pass
            // runs.
            work = std::move(FPasses.front());
            FPasses.pop_front();
        }
        // A pass that throws a std::exception is logged and the loop goes on with the next.
        try {
            work();
        } catch (const std::exception& error) {
            LogFormat("update pass: %s", error.what());
        }
    }
}

void TUpdateFlow::UpdateMySelf(std::function<void(bool replaced)> done) {
    // The pass reads the snapshot taken here on the UI thread, not FHost.ServerInfo().
    std::shared_ptr<TServerInfo> info = UpdateSnapshot(FHost.ServerInfo());
    TSelfUpdateEnvironment environment;
    environment.ExePath = RunningExecutablePath();
    environment.HomePath = FState.HomePath;
    environment.PrintNormal = [this](const std::string& text) {
        FHost.Print(TMessageType::mtNormal, QString::fromStdString(text));
    };
    environment.OnPrint = [this](const TUpdateItem& item, const std::string& text) {
        FHost.PrintEx(&item, QString::fromStdString(text));
    };
    environment.Stopped = [this] { return FClosing.load(); };
    QueuePass([this, info, environment, done = std::move(done)] {
        bool replaced = false;
        if (std::optional<TReplacePlan> plan = tarn::UpdateMySelf(*info, environment)) {
            // This launcher ends once the plan is done; the new one starts after that.
            plan->WaitForPid = CurrentProcessId();
            std::string why;
            replaced = PerformReplacePlan(*plan, &why);
            if (!replaced)
                LogFormat("launcher update: %s", why.c_str());
        }
        // done gets false when no plan was made or the plan failed, and is not called once
        // closing.
        OnUi([done, replaced] {
            if (done)
                done(replaced);
        });
    });
}

void TUpdateFlow::UpdateSysFiles() {
    RunManagerPass(TutDownType::dtSystem);
}

void TUpdateFlow::UpdateBgFiles() {
    RunManagerPass(TutDownType::dtBackground);
}

void TUpdateFlow::RunServerListPasses() {
    const TServerInfo& info = FHost.ServerInfo();
    FFileDownManager.AddDownIfNeedItems(info.FUpdateItems);
    // Queued in this order, so the system pass finishes before the background pass starts; a kind
    // with no files queues nothing.
    if (info.SysFileCount() > 0)
        UpdateSysFiles();
    if (info.BgFileCount() > 0)
        UpdateBgFiles();
}

void TUpdateFlow::RunManagerPass(TutDownType type) {
    std::shared_ptr<TServerInfo> info = UpdateSnapshot(FHost.ServerInfo());
    // Counted on the UI thread when queued; the overall bar is reset to it when the pass actually
    // begins.
    const int64_t count = static_cast<int64_t>(type == TutDownType::dtSystem ? info->SysFileCount()
                                                                             : info->BgFileCount());
    QueuePass([this, info, type, count] {
        OnUi([this, count] {
            FAllMax = count;
            FAllPosition = 0;
            if (IuMainWindow* window = FHost.MainForm())
                window->SetAllProgress(FAllMax, 0);
        });
        const auto stepAll = [this] {
            OnUi([this] {
                ++FAllPosition;
                if (IuMainWindow* window = FHost.MainForm())
                    window->SetAllProgress(FAllMax, FAllPosition);
            });
        };
        // FCurMax outlives each call, so a file end (both nullopt) fills the bar to the last
        // maximum: after 2500 of 5000 it shows 5000 of 5000.
        const auto current = [this](std::optional<int64_t> max, std::optional<int64_t> position) {
            OnUi([this, max, position] {
                if (max)
                    FCurMax = *max;
                if (IuMainWindow* window = FHost.MainForm())
                    window->SetCurProgress(FCurMax, position.value_or(FCurMax));
            });
        };
        TUpdateManager manager(*info);
        manager.FHomePath = FState.HomePath;
        manager.FStopped = [this] { return FClosing.load(); };
        manager.FOnFileBegin = [current] { current(100, 0); };
        manager.FOnFileEnd = [current, stepAll] {
            current(std::nullopt, std::nullopt);
            stepAll();
        };
        manager.FOnPrint = [this](const TUpdateItem& item, const std::string& text) {
            FHost.PrintEx(&item, QString::fromStdString(text));
        };
        manager.FOnProgress = [current](const TUpdateItem&, int64_t all, int64_t position) {
            current(all, position);
        };
        manager.FOnBeginUpdateItem = [current](const TUpdateItem&, int64_t all) {
            current(all, 0);
        };
        manager.FOnEndUpdateItem = [stepAll](const TUpdateItem&, int64_t) { stepAll(); };
        try {
            manager.DownloadBy(type);
            // No completion message once closing; a thrown error prints the failure instead.
            if (!FClosing)
                FHost.Print(TMessageType::mtNormal,
                            type == TutDownType::dtSystem
                                ? QStringLiteral("关键更新已完成,可以进入游戏了")
                                : QStringLiteral("所有后台文件更新完成..."));
        } catch (const std::exception& error) {
            LogFormat("update pass: %s", error.what());
            FHost.Print(TMessageType::mtError, QStringLiteral("更新异常..."));
        }
    });
}

} // namespace tarn
