/*
 * Runs one update pass on a worker thread: a client-package pass or a first-aid-kit pass.
 * TDownLoads::Execute calls RunStep, which moves TDownShared::DownState from fetching version
 * information, to running the queued jobs, to the final report, and then to done. Each
 * TDownLoadFile downloads its archive with resume, then unpacks it and saves its version file. The
 * window reads the shared atomics and the locked status text meanwhile. A client-package pass
 * holds the client folder's update lock from its first step to the end of the pass, so other
 * launchers sharing that folder wait their turn.
 */
#include "update/DownLoads.h"

#include "config/SealedText.h"
#include "config/Utf8Path.h"
#include "log/LogText.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "text/Utf8.h"
#include "text/VersionText.h"
#include "update/Archive.h"
#include "update/VersionCheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Errors are swallowed, so a path that cannot be checked counts as missing.
bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(Utf8Path(path), ignored);
}

// The cast to unsigned char keeps bytes above 0x7F, such as those in UTF-8 names, from reaching
// toupper as negative values.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Compares the last four bytes without regard to case: "setup.Exe" is true, while "exe" (three
// bytes) and "a.exe.bak" are false.
bool HasExeExtension(const std::string& name) {
    return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".EXE";
}

} // namespace

// The window thread reads this text while the worker writes it, hence the lock on both sides.
std::string TDownShared::GetStatusText() const {
    std::lock_guard lock(FStatusLock);
    return FStatusText;
}

void TDownShared::SetStatusText(std::string text) {
    std::lock_guard lock(FStatusLock);
    FStatusText = std::move(text);
}

// For example, "/game/mod_brisk.zip" gives "/game/mod_brisk.zip.unpacking".
std::string UnpackingMarker(const std::string& archive) {
    return archive + ".unpacking";
}

// A write failure is described by its error number: disk full first, then the permission and
// read-only errors, then a generic text. A transfer failure, or no recorded failure, falls through
// to the network text.
std::string UnfinishedJobText(const TDownLoadFile& job) {
    switch (job.FFailure) {
    // The server, not the player's disk it would have filled, is named as the cause.
    case TJobFailure::jfOversized:
        return "更新未完成：更新服务器发送的文件超出允许的大小，请联系游戏运营方";
    case TJobFailure::jfDamaged:
        return "更新未完成：更新包 " + job.FFileName + " 已损坏";
    case TJobFailure::jfWrite:
        if (IsDiskFullError(job.FWriteError))
            return "更新未完成：磁盘空间不足，请清理磁盘后重新打开登陆器";
        if (job.FWriteError == EACCES || job.FWriteError == EPERM || job.FWriteError == EROFS)
            return "更新未完成：没有权限写入客户端文件夹";
        return "更新未完成：无法写入客户端文件夹";
    case TJobFailure::jfNone:
    case TJobFailure::jfTransfer:
        break;
    }
    return "更新未完成，请检查网络后重新打开登陆器";
}

// KitNames(true) gives "360compkill_64.zip", the folder "360compkill_64" and
// "mod_360version_64.txt".
TKitNames KitNames(bool bo64) {
    const std::string bits = bo64 ? "64" : "32";
    return {"360compkill_" + bits + ".zip", "360compkill_" + bits,
            "mod_360version_" + bits + ".txt"};
}

TDownLoadFile::TDownLoadFile(const TDownEnvironment& environment, std::string name,
                             std::string fullName, std::string url, std::string filePath)
    : FFileName(std::move(name)), FFilePath(std::move(filePath)), FFullName(std::move(fullName)),
      FUrl(std::move(url)), FEnvironment(environment) {}

// FDownLoadCount counts transfers and extractions together. One clean transfer leaves it at 1,
// which allows two extractions. A transfer that needed a retry leaves it at 2, which allows one
// extraction. A failed extraction repeats the extraction on the archive already on disk and never
// downloads it again.
void TDownLoadFile::DownLoad() {
    while (!FStop) {
        if (!FDownFinish) {
            if (FDownLoadCount >= 2 || FStop)
                return;
            FDownLoadStep = TDownLoadStep::dDownLoad;
            // Oversize takes precedence over a write error, and a write error over a plain
            // transfer failure.
            if (!HttpDownload())
                FFailure = FOversized         ? TJobFailure::jfOversized
                           : FWriteError != 0 ? TJobFailure::jfWrite
                                              : TJobFailure::jfTransfer;
            ++FDownLoadCount;
            continue;
        }
        if (FFileType != TFileType::ftZip)
            return;
        FDownLoadStep = TDownLoadStep::dUnZipFile;
        // The marker goes down before the first entry is written. If it cannot be written, the
        // failure is only logged and unpacking still goes ahead.
        const std::string marker = UnpackingMarker(FFullName);
        if (!WriteFileAtomically(marker, {}, 0644))
            LogFormat("cannot mark the unpacking of %s", FFullName.c_str());
        // The marker is removed only after the renames and the version file are done. A pass
        // killed before that point leaves the marker, and the next pass unpacks the archive again.
        if (UnZipTo()) {
            if (!FEnvironment.Morrow)
                ModifyExeFileName(FFilePath, FEnvironment.AppName, FEnvironment.FileDescription);
            if (!FVersionFile.empty() && !WriteFileAtomically(FVersionFile, FVersionText, 0644))
                LogFormat("cannot save %s", FVersionFile.c_str());
            std::error_code ignored;
            fs::remove(Utf8Path(marker), ignored);
            FFailure = TJobFailure::jfNone;
            FFinish = true;
            return;
        }
        // UnZipTo clears FWriteError first, so a nonzero value here comes from this extraction and
        // not from the transfer.
        FFailure = FWriteError != 0 ? TJobFailure::jfWrite : TJobFailure::jfDamaged;
        if (FDownLoadCount >= 2 || FStop)
            return;
        ++FDownLoadCount;
    }
}

// The transfer stops when either this job or the whole pass is stopped. The outer check is
// captured by value, so it stays valid inside the new lambda.
bool TDownLoadFile::HttpDownload() {
    TResumeOptions options = FEnvironment.Transfer;
    const std::function<bool()> outer = options.Stopped;
    options.Stopped = [this, outer] { return FStop || (outer && outer()); };
    const TResumeOutcome outcome = DownloadWithResume(FUrl, FFullName, FWork, options);
    // Both flags are recorded even when the transfer succeeds, so DownLoad can classify a later
    // failure.
    FWriteError = outcome.WriteError;
    FOversized = outcome.Oversized;
    if (!outcome.Complete()) {
        LogFormat("download %s: %s", FUrl.c_str(), outcome.Error.c_str());
        return false;
    }
    FDownFinish = true;
    return true;
}

// FWork is reused as a 0..100 percentage of the current entry, so the window's progress bar
// restarts at 0 for unpacking.
bool TDownLoadFile::UnZipTo() {
    FWork.Total = 100;
    FWork.Position = 0;
    FWriteError = 0;
    std::string why;
    const bool done = tarn::UnZipTo(
        FFullName, FFilePath,
        [this](const std::string&, int percent) {
            FWork.Position = percent;
            return !FStop;
        },
        &why, &FWriteError);
    if (!done)
        LogFormat("unzip %s: %s", FFullName.c_str(), why.c_str());
    return done;
}

// Names are collected first and renamed afterwards, so the directory is not changed while it is
// being iterated. If the folder cannot be listed, nothing is renamed.
void ModifyExeFileName(const std::string& folder, const std::string& appName,
                       const std::function<std::string(const std::string&)>& description) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Utf8Path(folder), error)) {
        if (!entry.is_regular_file(error))
            continue;
        const std::string name = Utf8Text(entry.path().filename());
        // An executable whose name contains appName is a launcher copy and keeps its name. An
        // empty appName matches nothing here.
        if (HasExeExtension(name) && !appName.empty() && name.find(appName) != std::string::npos)
            continue;
        names.push_back(name);
    }
    for (const std::string& name : names) {
        const std::string path = folder + name;
        // A file listed earlier may be gone by now, for example moved by an earlier rename in this
        // loop.
        if (!Exists(path))
            continue;
        const std::string about = description ? description(path) : std::string();
        // A file carrying the launcher's description in its version resource keeps its name.
        if (about == "游戏登陆器")
            continue;
        // Unpacking gives every entry its UTF-8 name already; what still carries ANSI bytes here
        // was left by an older unpacking. Where the package has just written the file under its
        // UTF-8 name, that file is the current one and the leftover must not replace it.
        const std::string corrected = IsValidUtf8(name) ? name : AnsiToUtf8(name);
        std::string current = path;
        // The copy already under its UTF-8 name is the current one, so the leftover with ANSI
        // bytes stays where it is and is only logged.
        if (corrected != name && Exists(folder + corrected)) {
            LogFormat("%s left beside the unpacked %s", path.c_str(), corrected.c_str());
            continue;
        }
        if (corrected != name) {
            fs::rename(Utf8Path(path), Utf8Path(folder + corrected), error);
            if (error) {
                LogFormat("cannot rename %s", path.c_str());
                continue;
            }
            current = folder + corrected;
        }
        // The executable described as "game Module" is renamed to Game.exe. Under
        // std::filesystem::rename, this replaces any existing Game.exe.
        if (HasExeExtension(corrected) && about == "game Module" && corrected != "Game.exe") {
            fs::rename(Utf8Path(current), Utf8Path(folder + "Game.exe"), error);
            if (error)
                LogFormat("cannot rename %s", current.c_str());
        }
    }
}

// Jobs hold a reference to FEnvironment, so this wrapper also stops their transfers when the pass
// is stopped. The lambda captures this, so the object must stay in place while jobs run.
TDownLoads::TDownLoads(TDownShared& shared, TDownEnvironment environment, bool bo360, bool repair)
    : FShared(shared), FEnvironment(std::move(environment)), FRepair(repair), Fbo360(bo360) {
    const std::function<bool()> outer = FEnvironment.Transfer.Stopped;
    FEnvironment.Transfer.Stopped = [this, outer] { return FStopped || (outer && outer()); };
}

// An exception from a step ends the pass as done. Without one, the loop breaks on done or stop and
// otherwise yields for 1 ms before the next step.
void TDownLoads::Execute() {
    while (!FTerminated) {
        try {
            RunStep();
        } catch (const std::exception& error) {
            LogFormat("download pass: %s", error.what());
            FShared.DownState = kDownDone;
        }
        if (FShared.DownState == kDownDone || FStopped)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TDownLoads::Stop() {
    FStopped = true;
    for (const auto& job : FFileList)
        job->Stop();
}

// kDownClosing and unknown states do nothing, so Execute keeps polling until it is terminated or
// stopped.
void TDownLoads::RunStep() {
    switch (FShared.DownState.load()) {
    case kDownFetchInfo:
        if (Fbo360)
            GetUpgrade360();
        else
            GetUpgrade();
        break;
    case kDownJobs:
        DownLoadAll();
        break;
    case kDownFinish:
        StartInOne();
        break;
    case kDownDone:
        FShared.SetStatusText("更新完成...");
        break;
    default:
        break;
    }
}

THttpResponse TDownLoads::FetchText(const std::string& url) {
    THttpOptions options;
    // The progress callback returns false once the pass is stopped, which abandons the request.
    options.OnProgress = [this](uint64_t, uint64_t) { return !FStopped.load(); };
    return HttpGet(url, options);
}

TDownLoadFile& TDownLoads::Queue(std::string name, std::string fullName, std::string url,
                                 std::string filePath) {
    // Each job lives behind a unique_ptr, so the reference returned below survives later growth of
    // the vector.
    FFileList.push_back(std::make_unique<TDownLoadFile>(
        FEnvironment, std::move(name), std::move(fullName), std::move(url), std::move(filePath)));
    // JobCount is published for the window as soon as a job is queued.
    FShared.JobCount = static_cast<int>(FFileList.size());
    return *FFileList.back();
}

bool TDownLoads::WaitForClientFolder() {
    // The lock object is kept in FClientLock, so the lock stays held for the rest of the pass.
    FClientLock = std::make_unique<TFileLock>(FEnvironment.ClientFolder + kClientUpdateLock);
    if (!FClientLock->Opened()) {
        // The pass cannot write there either; it goes on and reports that.
        LogFormat("no update lock in %s", FEnvironment.ClientFolder.c_str());
        return true;
    }
    bool told = false;
    // Polls every 50 ms. The log line and status text are set only on the first failed try.
    while (!FClientLock->TryLock()) {
        if (FStopped)
            return false;
        if (!told) {
            told = true;
            LogFormat("another launcher updates %s; waiting", FEnvironment.ClientFolder.c_str());
            FShared.SetStatusText("另一个登陆器正在更新客户端，请稍候...");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void TDownLoads::GetUpgrade() {
    // The lock is taken only once per pass, even if this step runs again.
    if (!FClientLock && !WaitForClientFolder())
        return;
    FShared.SetStatusText("正在取得更新信息...");
    const std::string& folder = FEnvironment.ClientFolder;
    try {
        const std::string client = folder + (FEnvironment.Morrow ? "Velsaro.exe" : "Game.exe");
        const std::string name = FEnvironment.Morrow ? kMorrowFullPackage : kFullPackage;
        const bool unpackingCut = Exists(UnpackingMarker(folder + name));
        if (unpackingCut)
            LogFormat("the last unpacking of %s did not finish", name.c_str());
        // A package already on disk is kept: the transfer continues it when the server
        // confirms it is the same document, and starts it over otherwise.
        if (!Exists(client) || FRepair || unpackingCut) {
            FRepair = false;
            Queue(name, folder + name, FEnvironment.WinURL + name + FEnvironment.ResVer, folder);
        }
        const THttpResponse version = FetchText(FEnvironment.WinURL + kPackageVersionFile);
        const std::optional<std::string> remote =
            version.Ok ? PublishedVersion(version.Body) : std::nullopt;
        if (!version.Ok) {
            LogFormat("version file: %s", version.Error.c_str());
            // No answer is the network's fault; an error answer is the server's.
            FVersionFailure = version.Status == 0
                                  ? "更新未完成：无法取得版本信息，请检查网络后重新打开登陆器"
                                  : "更新未完成：无法取得版本信息（服务器返回 " +
                                        std::to_string(version.Status) + "）";
        } else if (!remote) {
            // A page in its place (a captive portal's, an error page sent with 200) is no
            // answer: it is neither saved nor taken as "nothing to update".
            LogFormat("version file: not a version file (%zu bytes)", version.Body.size());
            FVersionFailure = std::string("更新未完成：版本信息无法识别：") + kPackageVersionFile;
        } else {
            const std::string localFile = folder + kPackageVersionFile;
            const std::optional<std::string> localText = ReadWholeFile(localFile);
            const std::string local = localText ? VersionMember(*localText) : std::string();
            // When the published version is newer, the patch job saves the fetched version text
            // only after it unpacks. When it is not, the text is saved at once, since there is
            // nothing to apply.
            if (PublishedVersionIsNewer(local, *remote)) {
                TDownLoadFile& patch =
                    Queue(kPatchPackage, folder + kPatchPackage,
                          FEnvironment.WinURL + kPatchPackage + FEnvironment.ResVer, folder);
                patch.FVersionFile = localFile;
                patch.FVersionText = version.Body;
            } else if (!WriteFileAtomically(localFile, version.Body, 0644)) {
                LogFormat("cannot save %s", localFile.c_str());
            }
        }
    } catch (const std::exception& error) {
        LogFormat("GetUpgrade: %s", error.what());
    }
    // The state moves on even after an exception. With nothing queued, the pass goes straight to
    // the report.
    FShared.DownState = FFileList.empty() ? kDownFinish : kDownJobs;
}

// Takes no client-folder lock. The kit is queued only when its published version is newer than the
// locally recorded one.
void TDownLoads::GetUpgrade360() {
    FShared.SetStatusText("正在取得更新信息360...");
    const TKitNames kit = KitNames(FEnvironment.Win64);
    const std::string& home = FEnvironment.LauncherFolder;
    try {
        const THttpResponse version = FetchText(FEnvironment.WinURL + kit.VersionFile);
        const std::optional<std::string> remote =
            version.Ok ? PublishedVersion(version.Body) : std::nullopt;
        if (remote) {
            const std::optional<std::string> localText = ReadWholeFile(home + kit.VersionFile);
            const std::string local = localText ? VersionMember(*localText) : std::string();
            if (PublishedVersionIsNewer(local, *remote)) {
                TDownLoadFile& job =
                    Queue(kit.Archive, home + kit.Archive, FEnvironment.WinURL + kit.Archive,
                          home + kit.Folder + "/");
                job.FVersionFile = home + kit.VersionFile;
                job.FVersionText = version.Body;
            }
        }
    } catch (const std::exception& error) {
        LogFormat("GetUpgrade360: %s", error.what());
    }
    if (!FFileList.empty()) {
        FShared.DownState = kDownJobs;
        return;
    }
    // With nothing to download, the kit the launcher carries is written and unpacked.
    // FindAndStart360 runs only if Put360File reports that it wrote one.
    if (FEnvironment.Put360File && FEnvironment.Put360File(FEnvironment.Win64)) {
        std::string why;
        if (!tarn::UnZipTo(home + kit.Archive, home + kit.Folder + "/", {}, &why))
            LogFormat("first-aid kit: %s", why.c_str());
        if (FEnvironment.FindAndStart360)
            FEnvironment.FindAndStart360(FEnvironment.Win64);
    }
    // The carried kit stands for version 0, so a published kit above it is fetched next time.
    WriteFileAtomically(home + kit.VersionFile, R"({"version": 0})", 0644);
    FShared.CurrentJob = nullptr;
    FShared.DownState = kDownFinish;
}

void TDownLoads::DownLoadAll() {
    FShared.SetStatusText("正在下载更新软件...");
    // CurrentIndex and CurrentJob are published before each job, so the window follows even
    // skipped jobs. Jobs already finished are skipped.
    for (size_t i = 0; i < FFileList.size() && !FStopped; ++i) {
        FShared.CurrentIndex = static_cast<int>(i);
        FShared.CurrentJob = FFileList[i].get();
        if (FFileList[i]->FFinish)
            continue;
        FFileList[i]->DownLoad();
        // Later jobs build on this one (the patch on the full package): run without it, a
        // patch would record a version that the client does not have.
        if (!FFileList[i]->FFinish)
            break;
    }
    FShared.CurrentJob = nullptr;
    FShared.DownState = kDownFinish;
}

void TDownLoads::StartInOne() {
    const auto unfinished = std::find_if(FFileList.begin(), FFileList.end(),
                                         [](const auto& job) { return !job->FFinish; });
    std::string status = "更新完成...";
    // The first unfinished job's text takes precedence over a version failure. A stopped pass
    // reports no failure and does not set PassFailed.
    if (!FStopped && (unfinished != FFileList.end() || !FVersionFailure.empty())) {
        // An unfinished job is the first thing to mend; a pass that could not learn the
        // published version cannot say the client is up to date either.
        status = unfinished != FFileList.end() ? UnfinishedJobText(**unfinished) : FVersionFailure;
        FShared.PassFailed = true;
    }
    FShared.SetStatusText(status);
    LogFormat("download pass: %s", status.c_str());
    const std::string path = FEnvironment.EnvFilePath ? FEnvironment.EnvFilePath() : std::string();
    // The environment file is rewritten, encrypted, only if it already exists. oper_mode is always
    // 1.
    if (!path.empty() && Exists(path)) {
        const nlohmann::ordered_json env = {
            {"channel", FEnvironment.GMChannel}, {"gm", FEnvironment.GMNum}, {"oper_mode", 1}};
        std::string why;
        if (!WriteEncryptedFile(path, env.dump(), &why))
            LogFormat("env file: %s", why.c_str());
    }
    // DownState becomes done before CurrentJob is cleared.
    FShared.DownState = kDownDone;
    FShared.CurrentJob = nullptr;
}

} // namespace tarn
