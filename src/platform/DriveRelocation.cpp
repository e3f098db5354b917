/*
 * Decides, from an executable path and an IDriveInfo, whether the launcher sits on the system
 * drive and which fixed drive to move to, and writes the batch text that removes the old copy and
 * starts the new one. Drive letters are compared in lower case.
 */
#include "platform/DriveRelocation.h"

#include <cctype>

namespace tarn {
namespace {

char LowerCase(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// "d:" for "D:\Games\launcher.exe"; empty for paths without a drive (UNC, relative).
std::string LowerDriveOf(const std::string& path) {
    // Needs a letter followed by a colon as the first two characters; anything else, such as a UNC
    // path, has no drive.
    if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
        return {};
    return {LowerCase(path[0]), ':'};
}

std::string Quoted(const std::string& path) {
    return '"' + path + '"';
}

} // namespace

IDriveInfo::~IDriveInfo() = default;

std::optional<std::string> PlanDriveRelocation(const std::string& exePath,
                                               const IDriveInfo& drives) {
    const std::string systemDirectory = drives.SystemDirectory();
    // With no system folder reported the C drive is assumed.
    const char systemLetter = LowerCase(systemDirectory.empty() ? 'C' : systemDirectory[0]);
    if (LowerDriveOf(exePath) != std::string{systemLetter, ':'})
        return std::nullopt;
    // Letters are tried in order from C, so A and B are never chosen; the first fixed drive other
    // than the system drive wins, for example "D:/tarnwick/" for an executable on C.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (LowerCase(letter) == systemLetter || !drives.IsFixedDrive(letter))
            continue;
        return std::string{letter, ':', '/'} + "tarnwick/";
    }
    return std::nullopt;
}

std::string BuildRelocationScript(const std::string& exePath, const std::string& tempFolder,
                                  const std::string& copyPath) {
    // An unknown temporary folder cannot hold the executable, so the old file is deleted.
    const bool insideTemp = !tempFolder.empty() && exePath.find(tempFolder) != std::string::npos;
    std::string script;
    if (!insideTemp) {
        // The loop retries the delete until the file is gone, which covers the old launcher still
        // running and holding it.
        script += ":DelMySelf\r\n";
        script += "del " + Quoted(exePath) + "\r\n";
        script += "if exist " + Quoted(exePath) + " goto DelMySelf\r\n";
    }
    script += Quoted(copyPath) + "\r\n";
    return script;
}

} // namespace tarn
