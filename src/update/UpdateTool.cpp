/*
 * Fetches update items into the launcher's folder. CreateTool picks a tool by the item's kind, and
 * Download runs CheckNeedUpdate, Prepare, DoDownload, the code check and Setup in that order. The
 * share-page kinds find an address in Prepare and, like the plain HTTP kind, fetch it with
 * DownloadWithResume into a dot-prefixed temporary name in the home folder, keeping its MD5. The
 * album kind fetches pictures and writes their payload through a TDownloadSink. Setup renames a
 * plain file into its target, or unpacks an archive into a fresh folder, checks the entry named
 * FFileName and copies each entry over.
 */
#include "update/UpdateTool.h"

#include "config/TextDigest.h"
#include "config/Utf8Path.h"
#include "log/LogText.h"
#include "net/HttpClient.h"
#include "update/AlbumPayload.h"
#include "update/Archive.h"
#include "update/DownloadSink.h"
#include "update/ResumeDownload.h"
#include "update/SharePages.h"
#include "update/UpdateHosts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarn {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

THttpOptions ToolOptions(const std::function<bool()>& stopped) {
    THttpOptions options;
    options.TimeoutMs = 0; // only a stall ends a transfer
    options.Headers.push_back(kUpdateUserAgent);
    if (stopped)
        options.OnProgress = [stopped](uint64_t, uint64_t) { return !stopped(); };
    return options;
}

bool ExistsPath(const std::string& path) {
    std::error_code ignored;
    // Any error, such as a denied permission, counts as absent.
    return fs::exists(Utf8Path(path), ignored);
}

} // namespace

std::string FileMd5Hex(const std::string& path) {
    TMd5Stream md5;
    // Empty when the file cannot be read, so a comparison with a nonempty code then fails.
    return md5.AddFile(path) ? md5.UpperHex() : std::string();
}

bool IsPlainFileName(const std::string& name) {
    // Rejects both separators, a drive colon and an embedded NUL; the length-4 construction keeps
    // the NUL in the set, which a plain literal would cut off.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

// Backslashes become '/' and a '/' is appended when the text does not end in one; an empty folder
// becomes "/".
std::string WithSlash(std::string folder) {
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

TUpdateTool::TUpdateTool(const TUpdateItem& item) : FUpdateItem(item) {}

TUpdateTool::~TUpdateTool() {
    if (FDeleteTempFile)
        DeleteFile();
}

// An unknown kind gives nullptr, which both callers here treat as nothing to do.
std::unique_ptr<TUpdateTool> TUpdateTool::CreateTool(const TUpdateItem& item) {
    switch (item.FUPKind) {
    case TupDownKind::dkHttp:
        return std::make_unique<THttpUpdateTool>(item);
    case TupDownKind::dkBAIDUNetDisk:
        return std::make_unique<TBAIDUStoreUpdateTool>(item);
    case TupDownKind::dt360NetDisk:
        return std::make_unique<T360StoreUpdateTool>(item);
    case TupDownKind::dkFtp:
        return std::make_unique<TFtpUpdateTool>(item);
    case TupDownKind::dkAlbum:
        return std::make_unique<TAlbumUpdateTool>(item);
    }
    return nullptr;
}

void TUpdateTool::Print(const std::string& text) const {
    if (FOnPrint)
        FOnPrint(FUpdateItem, text);
}

void TUpdateTool::DeleteFile() {
    if (FTempFileName.empty())
        return;
    std::error_code ignored;
    fs::remove(Utf8Path(FTempFileName), ignored);
}

// A leading '$' puts the path under FResourcePath and a leading "./" is dropped; any component
// that is exactly ".." refuses it. E.g. FPath "$data" with FResourcePath "res" gives "res/data/",
// then "home/res/data/".
std::optional<std::string> TUpdateTool::TargetFolder() const {
    std::string path = WithSlash(FUpdateItem.FPath);
    if (path.starts_with("$"))
        path = WithSlash(FResourcePath) + path.substr(1);
    else if (path.starts_with("./"))
        path = path.substr(2);
    // Server paths are relative to the launcher's folder and must stay inside it.
    for (size_t start = 0; start < path.size();) {
        // After WithSlash the path always ends in '/', so this find succeeds inside the loop and
        // end stays in range.
        const size_t end = path.find('/', start);
        if (path.compare(start, end - start, "..") == 0)
            return std::nullopt;
        start = end + 1;
    }
    path = WithSlash(FHomePath) + path;
    // Doubled slashes collapse, so an FPath of "/" or "/abs" still lands inside the home folder:
    // "home//abs/" becomes "home/abs/".
    for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//"))
        path.erase(at, 1);
    return path;
}

std::string TUpdateTool::GetFullPath() const {
    // A refused target gives an empty folder, so GetFullName is then just the file name.
    return TargetFolder().value_or(std::string());
}

std::string TUpdateTool::GetFullName() const {
    return GetFullPath() + FUpdateItem.FFileName;
}

bool TUpdateTool::FileMatchesCode(const std::string& path, const std::string& code) {
    return code.empty() || Upper(code) == FileMd5Hex(path);
}

bool TUpdateTool::DownloadMatchesCode(const std::string& code) const {
    // FTempMd5 is set only by a finished transfer and cleared by PlaceDownload, so a stale hash
    // from an earlier pass cannot match.
    return code.empty() || (!FTempMd5.empty() && Upper(code) == FTempMd5);
}

bool TUpdateTool::PlaceDownload() {
    const std::optional<std::string> target = TargetFolder();
    if (!target || !IsPlainFileName(FUpdateItem.FFileName)) {
        LogFormat("update %s: target outside the launcher folder refused",
                  FUpdateItem.FFileName.c_str());
        return false;
    }
    // The launcher's own folder always exists, so no target folder is made for an item that is
    // then refused; the name stays the same from pass to pass for the same target.
    FTempFileName = WithSlash(FHomePath) + "." +
                    Md5Hex(*target + FUpdateItem.FFileName).substr(0, 16) + kDownloadSuffix;
    FTempMd5.clear();
    return true;
}

bool TUpdateTool::EntryMatchesCode(const std::string& name, const std::string& code) const {
    // The name must be among the listed entries, which exclude folders and names SafeEntryName
    // refused; only then is its unpacked copy hashed.
    if (std::find(FFileList.begin(), FFileList.end(), name) == FFileList.end()) {
        LogFormat("update %s: the archive holds no file %s", FUpdateItem.FFileName.c_str(),
                  name.c_str());
        return false;
    }
    if (!FileMatchesCode(FExtractPath + name, code)) {
        LogFormat("update %s: %s does not match its check code", FUpdateItem.FFileName.c_str(),
                  name.c_str());
        return false;
    }
    return true;
}

// An event, when set, decides alone. Otherwise a missing file is needed, an existing file without
// a code is kept, and else the codes are compared ignoring letter case.
bool TUpdateTool::CheckNeedUpdate() {
    if (FCheckUpdateEvent) {
        bool need = false;
        FCheckUpdateEvent(FUpdateItem, need);
        return need;
    }
    Print("正在检查：" + FUpdateItem.FFileName);
    if (!ExistsPath(GetFullName()))
        return true;
    if (FUpdateItem.FCode.empty())
        return false;
    return Upper(FUpdateItem.FCode) != FileMd5Hex(GetFullName());
}

void TUpdateTool::Download() {
    if (!CheckNeedUpdate())
        return;
    const std::string& name = FUpdateItem.FFileName;
    Print("正在更新：" + name);
    Prepare();
    if (!DoDownload()) {
        Print("更新失败：" + name);
        return;
    }
    // An archive's code is that of its entry FFileName, checked once it is unpacked (Setup).
    if (FFileISOk && !FUpdateItem.FZip && !DownloadMatchesCode(FUpdateItem.FCode)) {
        LogFormat("update %s: the file does not match its check code", name.c_str());
        Print("更新失败：" + name);
        return;
    }
    // Done only once installed: a fetched archive whose entries were refused installs nothing.
    if (!Setup()) {
        LogFormat("update %s: not installed", name.c_str());
        Print("更新失败：" + name);
        return;
    }
    Print("更新完成：" + name);
}

bool TUpdateTool::UnpackArchive() {
    std::string why;
    const std::optional<std::vector<TArchiveEntry>> entries = ListArchive(FTempFileName, &why);
    // A folder is made only after the archive lists; either failure stops before anything is
    // unpacked.
    const std::optional<std::string> folder = entries ? MakeGuidFolder() : std::nullopt;
    if (!folder) {
        LogFormat("update %s: %s", FUpdateItem.FFileName.c_str(), why.c_str());
        return false;
    }
    FExtractPath = *folder;
    FFileList.clear();
    // Folder entries and names SafeEntryName refuses stay out of FFileList, so they are never
    // checked or installed.
    for (const TArchiveEntry& entry : *entries)
        if (!entry.IsFolder)
            if (const std::optional<std::string> name = SafeEntryName(entry.Name))
                FFileList.push_back(*name);
    if (!ExtractArchive(FTempFileName, FExtractPath, {}, &why)) {
        LogFormat("update %s: %s", FUpdateItem.FFileName.c_str(), why.c_str());
        return false;
    }
    return true;
}

bool TUpdateTool::Setup() {
    // Installs only after a successful download whose temporary file is still there.
    if (!FFileISOk || !ExistsPath(FTempFileName))
        return false;
    const std::optional<std::string> target = TargetFolder();
    if (!target || !IsPlainFileName(FUpdateItem.FFileName)) {
        LogFormat("update %s: target outside the launcher folder refused",
                  FUpdateItem.FFileName.c_str());
        return false;
    }
    std::error_code error;
    if (!FUpdateItem.FZip) {
        // Only the rename's error decides the result; a folder that could not be made shows up as
        // a failed rename.
        fs::create_directories(Utf8Path(*target), error);
        fs::rename(Utf8Path(FTempFileName), Utf8Path(GetFullName()), error);
        return !error;
    }
    // A failed unpack or a missing or mismatching entry removes the unpacked folder, so nothing is
    // installed.
    if (!UnpackArchive() || !EntryMatchesCode(FUpdateItem.FFileName, FUpdateItem.FCode)) {
        fs::remove_all(Utf8Path(FExtractPath), error);
        return false;
    }
    bool all = true;
    for (const std::string& name : FFileList) {
        const std::string destination = *target + name;
        fs::create_directories(Utf8Path(destination).parent_path(), error);
        // copy_file without options reports an error when the destination exists, hence the
        // removal first; removing an absent file is not an error.
        fs::remove(Utf8Path(destination), error);
        fs::copy_file(Utf8Path(FExtractPath + name), Utf8Path(destination), error);
        // The first failed copy stops the loop; entries copied before it stay installed and the
        // result is false.
        if (error) {
            LogFormat("update: cannot install %s", destination.c_str());
            all = false;
            break;
        }
        fs::remove(Utf8Path(FExtractPath + name), error);
    }
    // The unpacking folder goes whether every entry was installed or not.
    fs::remove_all(Utf8Path(FExtractPath), error);
    return all;
}

bool TUpdateTool::ExtractFiles(std::vector<std::string>& list) {
    if (!FUpdateItem.FZip) {
        // Nothing is unpacked: there is no folder to clear away afterwards.
        FExtractPath.clear();
        list.push_back(FTempFileName);
        return true;
    }
    if (!UnpackArchive()) {
        std::error_code error;
        fs::remove_all(Utf8Path(FExtractPath), error);
        return false;
    }
    for (const std::string& name : FFileList)
        list.push_back(FExtractPath + name);
    return true;
}

std::optional<std::string> TUpdateTool::FetchPage(const std::string& url) const {
    // Only a 200 response counts; its whole body is answered.
    const THttpResponse response = HttpGet(url, ToolOptions(FStopped));
    if (!response.Ok || response.Status != 200) {
        LogFormat("update page %s: %s", url.c_str(), response.Error.c_str());
        return std::nullopt;
    }
    return response.Body;
}

bool THttpUpdateTool::HttpDownload(const std::string& address) {
    // Counters are reset so a failed pass never reports the figures of an earlier one.
    FPosition = 0;
    FAllSize = 0;
    FFileISOk = false;
    if (!PlaceDownload())
        return false;
    TResumeOptions options;
    options.Headers.push_back(kUpdateUserAgent);
    options.Stopped = FStopped;
    // Called after every block, so FPosition and FAllSize track the file on disk, relayed as total
    // first, then position.
    options.Progress = [this](int64_t position, int64_t total) {
        FPosition = position;
        FAllSize = total;
        if (FOnProgress)
            FOnProgress(FUpdateItem, FAllSize, FPosition);
    };
    TTransferCounters counters;
    const TResumeOutcome outcome = DownloadWithResume(address, FTempFileName, counters, options);
    FDocEnded = outcome.Complete();
    if (!outcome.Complete()) {
        LogFormat("update %s: %s", address.c_str(), outcome.Error.c_str());
        return false;
    }
    FPosition = counters.Position;
    FAllSize = counters.Total;
    FTempMd5 = outcome.Md5;
    // A transfer that completes with no bytes is still a failure.
    FFileISOk = FPosition > 0;
    return FFileISOk;
}

bool THttpUpdateTool::DoDownload() {
    return HttpDownload(FUpdateItem.FUrl);
}

void TBAIDUStoreUpdateTool::Prepare() {
    const std::optional<std::string> page = FetchPage(FUpdateItem.FUrl);
    if (!page)
        return;
    FDownloadUrl = BaiduDownloadAddress(*page);
    // DoDownload refuses to fetch unless an address was found here.
    FURLChecked = !FDownloadUrl.empty();
}

bool TBAIDUStoreUpdateTool::DoDownload() {
    if (!FURLChecked) {
        Print(FUpdateItem.FFileName + "下载失败");
        return false;
    }
    return HttpDownload(FDownloadUrl);
}

void T360StoreUpdateTool::Prepare() {
    const std::optional<std::string> page = FetchPage(FUpdateItem.FUrl);
    if (!page)
        return;
    const T360Share share = Parse360Share(*page);
    // Both values are needed to build the info path, e.g. "/share/downloadfile?nid=N&shorturl=S"
    // after the host.
    if (share.Surl.empty() || share.Nid.empty())
        return;
    const std::optional<std::string> info =
        FetchPage(CloudDisk360Host() + Download360InfoPath(share));
    if (!info)
        return;
    FDownloadUrl = Download360Address(*info);
    FURLChecked = !FDownloadUrl.empty();
}

bool T360StoreUpdateTool::DoDownload() {
    if (!FURLChecked) {
        Print(FUpdateItem.FFileName + "下载失败");
        return false;
    }
    return HttpDownload(FDownloadUrl);
}

void TAlbumUpdateTool::Prepare() {
    const std::optional<std::string> page = FetchPage(FUpdateItem.FUrl);
    if (!page)
        return;
    const std::string sign = AlbumPictureSign(*page);
    if (sign.empty())
        return;
    const std::optional<std::string> detail = FetchPage(AlbumHost() + AlbumDetailPath(sign));
    if (!detail)
        return;
    FItems = AlbumPictureAddresses(*detail);
    // FItems holds the addresses in ascending order of picture name, which is the order their
    // payloads are joined.
    FPageRead = !FItems.empty();
}

bool TAlbumUpdateTool::DoDownload() {
    // An album that cannot be read fails the item rather than installing nothing as a success.
    if (!FPageRead) {
        LogFormat("update %s: album pictures not found", FUpdateItem.FFileName.c_str());
        return false;
    }
    if (FOnBegin)
        FOnBegin(FUpdateItem);
    std::string payload;
    bool pictures = true;
    FPosition = 0;
    // The first picture that cannot be fetched or appended stops the loop; progress counts
    // pictures against FItems.size(), not bytes.
    for (const std::string& address : FItems) {
        const std::optional<std::string> picture = FetchPage(address);
        if (!picture || !AppendPicturePayload(*picture, payload)) {
            LogFormat("update %s: picture %s unusable", FUpdateItem.FFileName.c_str(),
                      address.c_str());
            pictures = false;
            break;
        }
        ++FPosition;
        if (FOnProgress)
            FOnProgress(FUpdateItem, static_cast<int64_t>(FItems.size()), FPosition);
    }
    // Called after a failure too, so every begin is paired with an end.
    if (FOnEnd)
        FOnEnd(FUpdateItem);
    if (!pictures || payload.empty() || !PlaceDownload())
        return FFileISOk = false;
    TDownloadSink sink(FTempFileName);
    // The payload is written only after every picture succeeded; a failed open, write or commit
    // discards the sink's file.
    FFileISOk = sink.Open(false) && sink.Write(payload) && sink.Commit();
    if (!FFileISOk)
        sink.Discard();
    FTempMd5 = sink.Md5();
    return FFileISOk;
}

// Each enabled item of the type gets its own tool. A stop is checked before every item, an
// exception is logged and the loop moves on, and FOnFileBegin and FOnFileEnd pair around each
// matching item even when no tool is made.
void TUpdateManager::DownloadBy(TutDownType downType) {
    for (const TUpdateItem& item : FServerInfo.FUpdateItems) {
        if (FStopped && FStopped())
            return;
        if (!item.FEnable || item.FDownType != downType)
            continue;
        if (FOnFileBegin)
            FOnFileBegin();
        try {
            std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item);
            if (tool) {
                tool->FHomePath = WithSlash(FHomePath);
                tool->FResourcePath = WithSlash(FServerInfo.FResFolder);
                tool->FStopped = FStopped;
                tool->FOnPrint = [this](const TUpdateItem& at, const std::string& text) {
                    if (FOnPrint)
                        FOnPrint(at, text);
                };
                // Relays with the active tool's own item and only while a tool is active.
                tool->FOnProgress = [this](const TUpdateItem&, int64_t all, int64_t position) {
                    if (FOnProgress && FActiveItem)
                        FOnProgress(FActiveItem->FUpdateItem, all, position);
                };
                tool->FOnBegin = [this](const TUpdateItem& at) {
                    if (FOnBeginUpdateItem && FActiveItem)
                        FOnBeginUpdateItem(at, FActiveItem->GetSize());
                };
                tool->FOnEnd = [this](const TUpdateItem& at) {
                    if (FOnEndUpdateItem && FActiveItem)
                        FOnEndUpdateItem(at, FActiveItem->GetSize());
                };
                // Set just before Download and reset after it, so the relays above see the running
                // tool only.
                FActiveItem = tool.get();
                tool->Download();
            }
        } catch (const std::exception& error) {
            LogFormat("update %s: %s", item.FFileName.c_str(), error.what());
        }
        FActiveItem = nullptr;
        if (FOnFileEnd)
            FOnFileEnd();
    }
}

// Copies the update items one by one with Assign, plus the resource folder and launcher members;
// any other member of the information keeps its default.
std::unique_ptr<TServerInfo> UpdateSnapshot(const TServerInfo& info) {
    auto copy = std::make_unique<TServerInfo>();
    for (const TUpdateItem& item : info.FUpdateItems)
        copy->FUpdateItems.Add().Assign(item);
    copy->FResFolder = info.FResFolder;
    copy->FLoginVerURL = info.FLoginVerURL;
    copy->FLoginVerMD5 = info.FLoginVerMD5;
    copy->FLoginVerZip = info.FLoginVerZip;
    copy->FLoginVerKind = info.FLoginVerKind;
    copy->FLoginVerFile = info.FLoginVerFile;
    return copy;
}

} // namespace tarn
