/*
 * Carries out a replacement plan directly. Each source file is moved over its destination, and the
 * new launcher gets the running executable's permission bits. The old executable is removed when
 * nothing replaced it and it is not the new launcher, and the extract folder is cleared when the
 * plan asks for it. The new launcher is then started from its own folder, after the given process
 * exits when a pid is set. The first failed move or start returns false with a reason in why, and
 * files moved before it stay moved.
 */
#include "log/LogText.h"
#include "platform/ProcessStart.h"
#include "update/SelfUpdate.h"

#include <filesystem>
#include <optional>

namespace tarn {
namespace {

namespace fs = std::filesystem;

void SetWhy(std::string* why, const std::string& text) {
    if (why)
        *why = text;
}

// Puts source at destination in one rename; a source on another file system is copied beside
// the destination first, so that the destination is never half written.
bool MoveOver(const std::string& source, const std::string& destination,
              std::optional<fs::perms> permissions, std::string* why) {
    // A failure to make the folder is not checked here; it shows up as a failed rename.
    std::error_code error;
    fs::create_directories(fs::path(destination).parent_path(), error);
    fs::rename(source, destination, error);
    if (error) {
        if (error != std::errc::cross_device_link) {
            SetWhy(why, "cannot move " + source + " to " + destination);
            return false;
        }
        // The copy lands beside the destination, so the final step is a rename within one file
        // system.
        const std::string staged = destination + ".new";
        error.clear();
        fs::copy_file(source, staged, fs::copy_options::overwrite_existing, error);
        if (!error)
            fs::rename(staged, destination, error);
        if (error) {
            fs::remove(staged, error);
            SetWhy(why, "cannot move " + source + " to " + destination);
            return false;
        }
        // Errors while removing the source or setting permissions are ignored, because the
        // destination is already in place.
        fs::remove(source, error);
    }
    if (permissions)
        fs::permissions(destination, *permissions, error);
    return true;
}

} // namespace

bool PerformReplacePlan(const TReplacePlan& plan, std::string* why) {
    // The new launcher keeps the running one's permissions, its executable bits above all.
    std::error_code statusError;
    const fs::file_status running = fs::status(plan.RunningExe, statusError);
    // When the running file's status cannot be read, the launcher gets rwxr-xr-x.
    const fs::perms mode = statusError ? fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec
                                       : running.permissions() & fs::perms::mask;
    bool runningReplaced = false;
    // Sources and destinations are paired by index, up to the end of the shorter list.
    for (size_t i = 0; i < plan.Sources.size() && i < plan.Destinations.size(); ++i) {
        const std::string& destination = plan.Destinations[i];
        const bool isLauncher = destination == plan.NewLauncher;
        if (!MoveOver(plan.Sources[i], destination,
                      isLauncher ? std::optional<fs::perms>(mode) : std::nullopt, why))
            return false;
        // Paths are compared lexically, so two spellings of one file do not match.
        runningReplaced = runningReplaced || fs::path(destination) == fs::path(plan.RunningExe);
    }
    std::error_code error;
    // A new launcher under another name replaces the old one, which is removed as the script
    // would delete it.
    if (!runningReplaced && !plan.RunningExe.empty() &&
        fs::path(plan.RunningExe) != fs::path(plan.NewLauncher))
        fs::remove(plan.RunningExe, error);
    if (IsFolderToClear(plan))
        fs::remove_all(plan.ExtractPath, error);

    const std::string& launcher = plan.NewLauncher;
    const TProcessStart start{launcher, {}, fs::path(launcher).parent_path().string()};
    const TStartedProcess started =
        plan.WaitForPid > 0 ? StartAfterExit(plan.WaitForPid, start) : StartProcess(start);
    if (started.Pid <= 0) {
        SetWhy(why, "cannot start " + launcher);
        return false;
    }
    LogFormat("started the new launcher %s (pid %lld)", launcher.c_str(),
              static_cast<long long>(started.Pid));
    return true;
}

} // namespace tarn
