#pragma once

#include "app/FlowHost.h"
#include "update/DownLoads.h"
#include "update/DownMirror.h"
#include "update/FileDownManager.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tarn {

class TServerInfo;
struct TLauncherState;
struct TUpdateItem;

// What the update flow needs of the application besides the status line and the window.
class IuUpdateHost : public IuFlowHost {
public:
    // The status line for one update item; safe from any thread.
    virtual void PrintEx(const TUpdateItem* item, const QString& message) = 0;
    // Read on this object's thread only; the passes work on a copy.
    virtual const TServerInfo& ServerInfo() const = 0;
    // A download pass has ended and the installed client can be played: the chosen server is
    // probed once the window runs, unless a connection stands or is being made.
    virtual void ProbeServerWhenIdle() = 0;
};

// What the update passes need from game launch, which owns these operations.
struct TLaunchHooks {
    // The environment file as the game start writes it; empty when unknown.
    std::function<std::string()> EnvFilePath;
    // Writes the first-aid kit carried by the launcher next to it; true when one was written.
    std::function<bool(bool bo64)> Put360File;
    // Finds and starts the first-aid tool (called on the download worker).
    std::function<void(bool bo64)> FindAndStart360;
    // The description in a file's version resource.
    std::function<std::string(const std::string& path)> FileDescription;
};

// The update flows of the launcher: the download worker for client packages and the first-aid
// kit with its 30 ms mirror into the window, and the launcher, system and background update
// passes, which run one after the other beside the window. Owned by the application object;
// closing it stops every transfer at once, leaving partial files for the next start.
class TUpdateFlow : public QObject {
    Q_OBJECT
public:
    TUpdateFlow(IuUpdateHost& host, const TLauncherState& state, QObject* parent = nullptr);
    ~TUpdateFlow() override;

    void SetLaunchHooks(TLaunchHooks hooks) { FHooks = std::move(hooks); }

    // Starts a client-package pass (bo360 false) or a first-aid-kit pass (true) on the worker.
    // Does nothing while a pass runs.
    void OpenDown(bool bo360);
    bool Downloading() const { return FWorker != nullptr; }

    // The launcher's own update. done(true) follows when a new launcher was fetched and put in
    // place: it has been started, and the caller ends this one.
    void UpdateMySelf(std::function<void(bool replaced)> done);
    // The system and background passes over the update items, in the order called.
    void UpdateSysFiles();
    void UpdateBgFiles();
    // Registers the enabled on-demand items, then runs the system and background passes when
    // the server list has such files.
    void RunServerListPasses();
    const TFileDownManager& FileDownManager() const { return FFileDownManager; }

private:
    void DoTimer();
    void FinishPass();
    TDownEnvironment Environment() const;
    // Runs work on the passes' thread, after the work queued before it.
    void QueuePass(std::function<void()> work);
    void RunPasses();
    void RunManagerPass(TutDownType type);
    // Runs step on this object's thread (queued, not waited for).
    void OnUi(std::function<void()> step);

    IuUpdateHost& FHost;
    const TLauncherState& FState;
    TLaunchHooks FHooks;

    // The download worker and its mirror.
    QTimer* FTimer;
    QElapsedTimer FClock;
    TDownShared FShared;
    TDownMirror FMirror;
    std::unique_ptr<TDownLoads> FWorker;
    std::thread FWorkerThread;
    bool FCurBar = false;
    bool FMaxBar = false;
    bool FLabel = false;

    // The update passes.
    TFileDownManager FFileDownManager;
    std::mutex FPassLock;
    std::condition_variable FPassSignal;
    std::deque<std::function<void()>> FPasses;
    std::thread FPassThread;
    std::atomic<bool> FClosing = false;
    int64_t FAllMax = 0; // overall bar of the running pass, on this object's thread
    int64_t FAllPosition = 0;
    int64_t FCurMax = 0;
};

} // namespace tarn
