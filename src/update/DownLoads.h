#pragma once

#include "net/HttpClient.h"
#include "platform/FileLock.h"
#include "update/ResumeDownload.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarn {

enum class TFileType { ftBase, ftSelf, ftZip, ftRar, ft7z };
enum class TDownLoadStep { dDownLoad, dMoveFile, dUnZipFile, dInOne };

// Steps of a client-package or first-aid-kit pass, as kept in TDownShared::DownState.
enum TDownState : int {
    kDownFetchInfo = 1,
    kDownJobs = 2,
    kDownFinish = 3,
    kDownDone = 5,
    kDownClosing = 6,
};

class TDownLoadFile;

// Why a job was left unfinished, so that the pass names the cause the player can act on.
enum class TJobFailure {
    jfNone,
    jfTransfer,  // the package could not be fetched
    jfDamaged,   // fetched, but it does not unpack (damaged, or entries aimed outside the folder)
    jfWrite,     // the disk refused a write (FWriteError says why)
    jfOversized, // the server sent, or announced, more than the file may hold
};

// What the worker and the window's mirror share: plain atomics, and the status text under its
// lock.
class TDownShared {
public:
    std::atomic<int> DownState = kDownFetchInfo;
    std::atomic<TDownLoadFile*> CurrentJob = nullptr;
    std::atomic<int> CurrentIndex = 0;
    std::atomic<int> JobCount = 0;
    std::atomic<bool> PassFailed = false; // a job of the pass was left unfinished

    std::string GetStatusText() const;
    void SetStatusText(std::string text);

private:
    mutable std::mutex FStatusLock;
    std::string FStatusText;
};

// What a pass needs from the launcher around it.
struct TDownEnvironment {
    std::string ClientFolder;   // with a trailing '/'
    std::string LauncherFolder; // with a trailing '/'
    bool Morrow = false;        // the game family whose client is "Velsaro.exe"
    std::string WinURL;         // base address of packages and version files
    std::string ResVer;         // appended to every package address
    std::string AppName;        // launcher copies named after it keep their names
    int32_t GMChannel = 0;
    int32_t GMNum = 0;
    bool Win64 = false; // the first-aid kit's variant
    TResumeOptions Transfer;
    // The environment file as the game start writes it; empty when there is none.
    std::function<std::string()> EnvFilePath;
    // Writes the first-aid kit carried by the launcher; true when one was written.
    std::function<bool(bool bo64)> Put360File;
    std::function<void(bool bo64)> FindAndStart360;
    // The description in a file's version resource; empty when it has none.
    std::function<std::string(const std::string& path)> FileDescription;
};

// One job: an HTTP download with resume followed by a ZIP extraction.
class TDownLoadFile {
public:
    TDownLoadFile(const TDownEnvironment& environment, std::string name, std::string fullName,
                  std::string url, std::string filePath);

    // Runs the job to its end: at most two transfer attempts, and after a complete transfer
    // extraction attempts while attempts are left. Never throws.
    void DownLoad();
    void Stop() { FStop = true; }
    bool HttpDownload();
    bool UnZipTo();

    // Saved once the job has finished, so that a failed job is tried again on the next pass.
    std::string FVersionFile;
    std::string FVersionText;

    TFileType FFileType = TFileType::ftZip;
    std::string FFileName; // display name
    std::string FFilePath; // folder to unpack into
    std::string FFullName; // local path of the archive
    std::string FUrl;
    std::atomic<bool> FFinish = false;
    int FDownLoadCount = 0;
    std::atomic<bool> FStop = false;
    TTransferCounters FWork; // Position/Total: bytes, or the per-file percentage while unpacking
    std::atomic<TDownLoadStep> FDownLoadStep = TDownLoadStep::dDownLoad;
    bool FDownFinish = false;
    int FWriteError = 0;     // the system's error number of the last failed write to disk
    bool FOversized = false; // the server sent, or announced, more than a file may hold
    TJobFailure FFailure = TJobFailure::jfNone; // of the last failed step

private:
    const TDownEnvironment& FEnvironment;
};

// Gives files directly in the folder whose names still carry ANSI bytes (left by an older
// unpacking; unpacking itself decodes every name) their UTF-8 names, unless a file of that name
// is there, and puts the client executable under "Game.exe" (default family). Launcher copies,
// named after appName or described as the launcher, keep their names.
void ModifyExeFileName(const std::string& folder, const std::string& appName,
                       const std::function<std::string(const std::string&)>& description);

// The worker's steps for one pass; Execute runs them on the worker thread.
class TDownLoads {
public:
    TDownLoads(TDownShared& shared, TDownEnvironment environment, bool bo360, bool repair);

    void Execute();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    // Asks every job to stop; the partial file stays for the next pass.
    void Stop();

    void RunStep();
    void GetUpgrade();
    void GetUpgrade360();
    void DownLoadAll();
    void StartInOne();

    size_t JobCount() const { return FFileList.size(); }
    const TDownLoadFile& Job(size_t index) const { return *FFileList.at(index); }
    size_t ConfigFileCount() const { return FConfigFileList.size(); }

private:
    // A GET of a small text, given up when the pass is stopped.
    THttpResponse FetchText(const std::string& url);
    // Waits until no other launcher updates the client folder; false when stopped meanwhile.
    bool WaitForClientFolder();
    TDownLoadFile& Queue(std::string name, std::string fullName, std::string url,
                         std::string filePath);

    TDownShared& FShared;
    TDownEnvironment FEnvironment;
    bool FRepair;
    bool Fbo360;
    std::vector<std::unique_ptr<TDownLoadFile>> FFileList;
    std::vector<std::string> FConfigFileList; // stays empty
    std::unique_ptr<TFileLock> FClientLock;   // held for the rest of a client-package pass
    // Why the package version could not be learnt this pass; empty when it was.
    std::string FVersionFailure;
    std::atomic<bool> FTerminated = false;
    std::atomic<bool> FStopped = false;
};

// Names of the packages and version files.
inline constexpr char kFullPackage[] = "mod_brisk.zip";
inline constexpr char kMorrowFullPackage[] = "Velsaro.zip";
inline constexpr char kPackageVersionFile[] = "mod_brisk_version.txt";
inline constexpr char kPatchPackage[] = "mod_brisk_patch.zip";
// In the client folder: launchers of other titles sharing it take turns on it.
inline constexpr char kClientUpdateLock[] = "tarnwick-update.lock";

// Beside an archive while it is unpacked: an unpacking cut short (the launcher killed, the disk
// full) leaves it, so the next pass unpacks the archive again instead of taking the client as
// complete.
std::string UnpackingMarker(const std::string& archive);

// What the status line says at the end of a pass whose job was left unfinished.
std::string UnfinishedJobText(const TDownLoadFile& job);

// Names of the first-aid kit for a variant.
struct TKitNames {
    std::string Archive;     // "360compkill_32.zip"
    std::string Folder;      // "360compkill_32"
    std::string VersionFile; // "mod_360version_32.txt"
};
TKitNames KitNames(bool bo64);

} // namespace tarn
