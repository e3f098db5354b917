#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Replaces list with the full paths of the plain files (hidden ones included) that match mask,
// a folder followed by a pattern with '*' and '?' matched without regard to ASCII case, in
// name order. A folder that does not exist empties the list.
void ListFiles(std::vector<std::string>& list, const std::string& mask);

// The running launcher as the start-up pass describes it.
struct TLauncherFileInfo {
    std::string FileName;
    std::string FilePath; // its folder, with a trailing delimiter
    std::string Version;  // its "FileVersion"
};
TLauncherFileInfo DescribeRunningLauncher(const std::string& exePath);

// Where the client folder is remembered, per channel.
inline constexpr char kClientFolderKey[] = "\\SOFTWARE\\Quillon\\ExePath";
std::string ClientFolderValueName(int32_t channel);
// The launcher's file name inside a client folder: sAppName + ".exe", with '/' and NUL made
// '_' so that the operator's name can only ever name a file of that folder.
std::string LauncherFileName(const std::string& appName);
// The folder made next to the launcher when no client folder is known.
std::string DefaultClientFolder(const std::string& launcherFolder, int32_t channel);

// The folder a client folder resolves to (symbolic links followed) when that is one a client
// must never be put into: a file-system root or system folder (IsSystemFolder) or the home
// folder itself. A client folder receives downloads, archives and lock files, and the launcher
// writes and deletes there freely. Empty when folder may hold a client.
std::string SystemFolderBehind(const std::string& folder, const std::string& home);

// The launcher copy at target is replaced when it is not described as a launcher or the
// running launcher (runningVersion) is newer; a missing target is always written.
bool LauncherCopyNeeded(const std::string& target, const std::string& runningVersion);

// Copies the running launcher to target when LauncherCopyNeeded; failures are ignored, as the
// pass goes on without the copy. True when a copy was written.
bool InstallLauncherCopy(const std::string& exePath, const std::string& target,
                         const std::string& runningVersion);

// The client executable (clientFolder + name) described as "game Module" stays; otherwise the
// first "*.exe" of the folder so described is copied over it. True when a copy was written.
bool RestoreClientExecutable(const std::string& clientFolder, const std::string& name);

} // namespace tarn
