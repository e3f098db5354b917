#pragma once

#include "serverlist/ServerInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

using TUpdateEvent = std::function<void(const TUpdateItem& item)>;
using TPrintEvent = std::function<void(const TUpdateItem& item, const std::string& value)>;
using TProgressEvent =
    std::function<void(const TUpdateItem& item, int64_t allSize, int64_t position)>;
using TUpdateItemEvent = std::function<void(const TUpdateItem& item, int64_t allSize)>;
using TCheckNeedUpdateEvent = std::function<void(const TUpdateItem& item, bool& need)>;

// Every HTTP client of the update tools introduces itself so.
inline constexpr char kUpdateUserAgent[] =
    "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

// Upper-case hexadecimal MD5 of a file's bytes; empty when it cannot be read.
std::string FileMd5Hex(const std::string& path);

// A name from the server that may be used as a file name: not empty, not "." or "..", without
// '/', '\\', ':' or NUL.
bool IsPlainFileName(const std::string& name);
// A folder in one spelling, for joining and comparing: '/' between parts and at the end.
std::string WithSlash(std::string folder);

// Fetches, checks and installs one update item below the launcher's folder. A tool lives for
// one item; its temporary file goes with it unless FDeleteTempFile is cleared.
class TUpdateTool {
public:
    explicit TUpdateTool(const TUpdateItem& item);
    virtual ~TUpdateTool();
    TUpdateTool(const TUpdateTool&) = delete;
    TUpdateTool& operator=(const TUpdateTool&) = delete;

    // The tool for the item's kind; nullptr for a kind without one.
    static std::unique_ptr<TUpdateTool> CreateTool(const TUpdateItem& item);

    virtual int64_t GetSize() { return 0; }
    virtual void Prepare() {}
    virtual bool DoDownload() = 0;

    bool CheckNeedUpdate();
    // Check, fetch, verify and install, printing the status texts.
    void Download();
    // Installs the fetched file (or the RAR archive's entries) at GetFullPath. An archive is
    // installed only when its entry FFileName matches FCode, since that installed file is what
    // the need check compares. false when nothing or not everything was installed.
    bool Setup();
    // Unpacks a RAR archive into a new GUID folder (FExtractPath) and adds the path of each
    // extracted file to list; a plain file adds the fetched file itself and leaves FExtractPath
    // empty. false, with nothing
    // left unpacked, when the archive cannot be unpacked.
    bool ExtractFiles(std::vector<std::string>& list);
    void DeleteFile();
    // The item's target folder below FHomePath, with a trailing '/'; nullopt when the server's
    // path would lead outside the launcher's folder.
    std::optional<std::string> TargetFolder() const;
    std::string GetFullPath() const;
    std::string GetFullName() const;
    // Whether the file at path has the MD5 code (letter case ignored); an empty code accepts
    // any file.
    static bool FileMatchesCode(const std::string& path, const std::string& code);
    // The same for the fetched file, by the digest taken while it was written.
    bool DownloadMatchesCode(const std::string& code) const;
    // Whether the unpacked archive holds name as one of its files and that file has the MD5
    // code: what an archive must pass before any of it is installed.
    bool EntryMatchesCode(const std::string& name, const std::string& code) const;

    int64_t FPostion = 0;
    const TUpdateItem& FUpdateItem;
    std::string FExtractPath;
    // The fetched file, in the launcher's folder under a name made from its target, where a
    // transfer that broke off is continued by the next pass; FTempMd5 is its upper-case MD5.
    std::string FTempFileName;
    std::string FTempMd5;
    std::vector<std::string> FFileList; // entry names of the fetched archive
    bool FFileISOk = false;
    TUpdateEvent FOnEnd;
    TUpdateEvent FOnBegin;
    TPrintEvent FOnPrint;
    TProgressEvent FOnProgress;
    std::string FHomePath; // with a trailing '/'
    TCheckNeedUpdateEvent FCheckUpdateEvent;
    bool FDeleteTempFile = true;
    std::string FResourcePath;
    // Asked during transfers; true gives the transfer up.
    std::function<bool()> FStopped;

    static constexpr char kDownloadSuffix[] = ".download";

protected:
    void Print(const std::string& text) const;
    // Names FTempFileName for the item's target; false when the target would lie outside the
    // launcher's folder or the file name is not plain.
    bool PlaceDownload();
    // A GET into memory; only status 200 counts.
    std::optional<std::string> FetchPage(const std::string& url) const;
    // Unpacks the fetched RAR archive into a new GUID folder and collects its file names.
    bool UnpackArchive();
};

class THttpUpdateTool : public TUpdateTool {
public:
    using TUpdateTool::TUpdateTool;
    int64_t GetSize() override { return FAllSize; }
    bool DoDownload() override;

protected:
    // The HTTP transfer of address into the temporary file.
    bool HttpDownload(const std::string& address);

    int64_t FAllSize = 0;
    int64_t FPosition = 0;
    bool FDocEnded = false;
};

class TBAIDUStoreUpdateTool : public THttpUpdateTool {
public:
    using THttpUpdateTool::THttpUpdateTool;
    void Prepare() override;
    bool DoDownload() override;

    std::string FDownloadUrl;
    bool FURLChecked = false;
};

class T360StoreUpdateTool : public THttpUpdateTool {
public:
    using THttpUpdateTool::THttpUpdateTool;
    void Prepare() override;
    bool DoDownload() override;

    std::string FDownloadUrl;
    bool FURLChecked = false;
};

class TFtpUpdateTool : public TUpdateTool {
public:
    using TUpdateTool::TUpdateTool;
    bool DoDownload() override { return false; }
};

class TAlbumUpdateTool : public TUpdateTool {
public:
    using TUpdateTool::TUpdateTool;
    int64_t GetSize() override { return static_cast<int64_t>(FItems.size()); }
    void Prepare() override;
    bool DoDownload() override;

    std::vector<std::string> FItems; // picture addresses in payload order
    bool FPageRead = false;
    int64_t FPosition = 0;
};

// Runs the tools of all enabled items of one download type, one after the other.
class TUpdateManager {
public:
    explicit TUpdateManager(const TServerInfo& serverInfo) : FServerInfo(serverInfo) {}

    void DownloadBy(TutDownType downType);

    const TServerInfo& FServerInfo;
    TUpdateTool* FActiveItem = nullptr;
    TPrintEvent FOnPrint;
    TProgressEvent FOnProgress;
    TUpdateItemEvent FOnBeginUpdateItem;
    TUpdateItemEvent FOnEndUpdateItem;
    std::function<void()> FOnFileBegin;
    std::function<void()> FOnFileEnd;
    std::string FHomePath;
    std::function<bool()> FStopped;
};

// The members of the server information an update pass reads, copied on the window's thread so
// that a pass running beside the window never shares the server information with it.
std::unique_ptr<TServerInfo> UpdateSnapshot(const TServerInfo& info);

} // namespace tarn
