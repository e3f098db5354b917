#pragma once

#include "serverlist/ServerInfo.h"
#include "update/UpdateTool.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// What replaces the running launcher once a new copy has been fetched.
struct TReplacePlan {
    std::string RunningExe;  // the running executable's path
    std::string OldExe;      // HomePath + the running executable's file name
    std::string NewLauncher; // HomePath + FLoginVerFile, started at the end
    std::vector<std::string> Destinations;
    std::vector<std::string> Sources; // moved onto the destination of the same position
    std::string ExtractPath;          // removed afterwards unless empty or the temporary folder
    std::string TempFolder;           // the system temporary folder
    int64_t WaitForPid = 0; // the new launcher starts once this process has ended; 0: at once
};

struct TSelfUpdateEnvironment {
    std::string ExePath;  // the running executable
    std::string HomePath; // with a trailing '/'
    TPrintEvent OnPrint;
    TProgressEvent OnProgress;
    std::function<void(const std::string& text)> PrintNormal; // the status line
    std::function<bool()> Stopped;
};

// The launcher's update item, made from the server information's launcher members.
void MakeLauncherItem(const TServerInfo& info, TUpdateItem& item);

// Fetches a new launcher when the server information names one whose MD5 differs from the
// running executable's (letter case ignored), and answers the plan that puts it in place.
// The check code is always the MD5 of the new launcher file: the fetched file itself, or for an
// archive its entry FLoginVerFile. nullopt when there is nothing to do or the update cannot be
// used: no address, no check code (an update that cannot be verified is refused), a launcher
// file name that is not a plain name, a failed transfer, a launcher that does not match the
// check code (an archive without it included), or a name (the launcher file or an archive
// entry) that the replacement script could not quote safely. A refused update leaves nothing
// behind.
std::optional<TReplacePlan> UpdateMySelf(const TServerInfo& info,
                                         const TSelfUpdateEnvironment& environment);

// Whether the plan's unpacking folder goes once its files are moved: a plain launcher file was
// fetched into no folder of its own, and the temporary folder itself is never removed.
bool IsFolderToClear(const TReplacePlan& plan);

// The lines of the Windows self-replacement script for a plan (without line ends).
std::vector<std::string> ReplaceScriptLines(const TReplacePlan& plan);

// The script's text: the lines in the ANSI code page, each ended by CR LF.
std::string ReplaceScriptText(const TReplacePlan& plan);

// Performs a plan. POSIX systems do it directly: each source is put over its destination by an
// atomic rename (a copy beside the destination first when it lies on another file system),
// the executable bit of the running launcher is kept for the new one, a running launcher not
// among the destinations is removed, the extraction folder goes, and the new launcher is
// started (after WaitForPid has ended). false with the reason when a step fails; earlier steps
// stay done. Windows cannot replace a running executable: the replacement script is started
// hidden and does it all once this launcher has ended, into the destination folders made for it
// beforehand; false with the reason when a path cannot be written in the system code page, a
// folder cannot be made or the script cannot be started, and nothing but such folders has
// changed then.
bool PerformReplacePlan(const TReplacePlan& plan, std::string* why = nullptr);

} // namespace tarn
