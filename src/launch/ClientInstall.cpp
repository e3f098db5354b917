/*
 * Helpers for the launcher's install folder and the game clients. They list files by wildcard
 * mask, name launcher files and client folders, and decide whether a launcher copy must be
 * refreshed. They find a game executable by its file description and report whether a folder is a
 * system folder or the home folder under any of its spellings. File versions and descriptions come
 * from the version-info helpers; copying goes through CopyFileOver.
 */
#include "launch/ClientInstall.h"

#include "config/Utf8Path.h"
#include "launch/VersionInfo.h"
#include "platform/Executable.h"
#include "platform/Files.h"
#include "platform/SystemFolders.h"
#include "text/VersionText.h"

#include <algorithm>
#include <filesystem>

namespace tarn {
namespace {

// Folds ASCII letters only; bytes of multibyte UTF-8 characters pass unchanged.
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// '*' matches any run of bytes, including none, by trying the shortest match first and
// backtracking. '?' matches exactly one byte, so a multibyte character needs several. Example:
// "*.EXE" matches "game.exe" once the star has taken "game".
bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty())
        return name.empty();
    if (pattern.front() == '*')
        return Matches(pattern.substr(1), name) ||
               (!name.empty() && Matches(pattern, name.substr(1)));
    return !name.empty() &&
           (pattern.front() == '?' || Fold(pattern.front()) == Fold(name.front())) &&
           Matches(pattern.substr(1), name.substr(1));
}

} // namespace

void ListFiles(std::vector<std::string>& list, const std::string& mask) {
    const std::string folder = FolderOf(mask);
    const std::string pattern = mask.substr(folder.size());
    std::vector<std::string> names;
    std::error_code error;
    // An empty folder part lists the current directory, and the names then carry no prefix. A
    // listing error ends the loop quietly and keeps the names found so far.
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code kindError;
        const std::string name = Utf8Text(entry->path().filename());
        // Entries whose kind cannot be read, or that are not regular files, are skipped.
        if (entry->is_regular_file(kindError) && Matches(pattern, name))
            names.push_back(name);
    }
    // Sorted in byte order, so callers that take the first match get a stable choice.
    std::sort(names.begin(), names.end());
    list.clear();
    for (const std::string& name : names)
        list.push_back(folder + name);
}

TLauncherFileInfo DescribeRunningLauncher(const std::string& exePath) {
    const std::string folder = FolderOf(exePath);
    // FolderOf returns a prefix of the path, so the remainder is the bare file name.
    return {exePath.substr(folder.size()), folder, GetFileVersionText(exePath)};
}

std::string ClientFolderValueName(int32_t channel) {
    return "Path" + std::to_string(channel);
}

std::string LauncherFileName(const std::string& appName) {
    // Example: "a/b" becomes "a_b.exe".
    std::string name = appName + ".exe";
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    return name;
}

std::string DefaultClientFolder(const std::string& launcherFolder, int32_t channel) {
    // launcherFolder is joined without adding a separator, so it must already end with one. For
    // example, "C:\\L\\" with channel 2 gives "C:\\L\\GameClient2\\".
    return launcherFolder + "GameClient" + std::to_string(channel) +
           static_cast<char>(std::filesystem::path::preferred_separator);
}

bool LauncherCopyNeeded(const std::string& target, const std::string& runningVersion) {
    std::error_code error;
    // An error while checking existence counts as a missing file, so a copy is attempted.
    if (!std::filesystem::exists(Utf8Path(target), error))
        return true;
    // A copy is needed when the target is not this launcher (its description differs) or is older
    // than the running version.
    return GetFileDescription(target) != kLauncherDescription ||
           CompareFileVersions(runningVersion, GetFileVersionText(target)) == 1;
}

bool InstallLauncherCopy(const std::string& exePath, const std::string& target,
                         const std::string& runningVersion) {
    // Returns false both when no copy is needed and when the copy fails.
    return LauncherCopyNeeded(target, runningVersion) && CopyFileOver(exePath, target);
}

bool RestoreClientExecutable(const std::string& clientFolder, const std::string& name) {
    const std::string client = clientFolder + name;
    std::error_code error;
    // A client already carrying the game module's description is kept, and nothing is copied.
    if (std::filesystem::exists(Utf8Path(client), error) &&
        GetFileDescription(client) == kGameModuleDescription)
        return false;
    std::vector<std::string> candidates;
    ListFiles(candidates, clientFolder + "*.exe");
    // Only the first match in sorted order is tried. A candidate equal to the client path is not
    // copied onto itself.
    for (const std::string& candidate : candidates)
        if (GetFileDescription(candidate) == kGameModuleDescription)
            return candidate != client && CopyFileOver(candidate, client);
    return false;
}

std::string SystemFolderBehind(const std::string& folder, const std::string& home) {
    namespace fs = std::filesystem;
    // A root keeps its delimiter ("/"); "C:\\" becomes "C:", which still names that root.
    auto withoutSlash = [](std::string text) {
        while (text.size() > 1 &&
               (text.back() == '/' || text.back() == fs::path::preferred_separator))
            text.pop_back();
        return text;
    };
    if (folder.empty())
        return {};
    // The path as given, in its plain form and where its links lead: with a merged /usr, /bin
    // itself resolves to /usr/bin. The plain form of "\\server\share" loses its network root.
    const std::string written = withoutSlash(Utf8Text(Utf8Path(folder).lexically_normal()));
    std::error_code error;
    const fs::path real = fs::weakly_canonical(Utf8Path(folder), error);
    // When resolving fails, the plain form stands in for the resolved one.
    const std::string resolved = error ? written : withoutSlash(Utf8Text(real));
    std::error_code ignored;
    const std::string realHome =
        home.empty() ? std::string()
                     : withoutSlash(Utf8Text(fs::weakly_canonical(Utf8Path(home), ignored)));
    // The spelling as given is tried first, so the path returned matches the caller's text where
    // possible. An empty result means none of the three spellings is a system folder or the home
    // folder.
    for (const std::string& path : {withoutSlash(folder), written, resolved}) {
        if (IsSystemFolder(path))
            return path;
        if (!realHome.empty() &&
            (IsSameFolder(path, realHome) || IsSameFolder(path, withoutSlash(home))))
            return path;
    }
    return {};
}

} // namespace tarn
