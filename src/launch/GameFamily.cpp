/*
 * Maps a game-type code to one of two fixed family descriptions and derives client-folder paths
 * and checks from the chosen family. GameEnvFolder and GameEnvPath append the family's environment
 * sub-folders to a client folder. IsClientFolder probes the file system for the family's required
 * folders and files.
 */
#include "launch/GameFamily.h"

#include "config/Utf8Path.h"
#include "serverlist/GameType.h"

#include <filesystem>

namespace tarn {
namespace {

// env.json lies under Velsaro_Data then StreamingAssets. The folder must hold
// Velsaro_Data/MonoBleedingEdge and both DLLs.
const TGameFamily kMorrowFamily{"Velsaro.exe",
                                {"Velsaro_Data", "StreamingAssets"},
                                {"Velsaro_Data", "MonoBleedingEdge"},
                                {"UnityPlayer.dll", "WinPixEventRuntime.dll"}};

// EnvFolders is empty, so env.json lies directly in the client folder.
const TGameFamily kDefaultFamily{"Game.exe", {}, {"mod_launcher", "mod_brisk"}, {"libcocos2d.dll"}};

} // namespace

const TGameFamily& GameFamilyOf(std::string_view gameType) {
    return gameType == kMorrowGameType ? kMorrowFamily : kDefaultFamily;
}

std::string GameEnvFolder(const std::string& clientFolder, std::string_view gameType) {
    std::string folder = clientFolder;
    for (std::string_view part : GameFamilyOf(gameType).EnvFolders) {
        folder += part;
        // Each part is closed with the platform separator, giving for example "C:\G\" +
        // "Velsaro_Data\" + "StreamingAssets\" on Windows.
        folder += static_cast<char>(std::filesystem::path::preferred_separator);
    }
    return folder;
}

std::string GameEnvPath(const std::string& clientFolder, std::string_view gameType) {
    return GameEnvFolder(clientFolder, gameType) + std::string(kEnvFileName);
}

bool IsClientFolder(const std::string& folder, std::string_view gameType) {
    // Windows takes '/' as a delimiter as well, and folder pickers hand folders over with it.
    if (folder.empty() ||
        (folder.back() != '/' && folder.back() != std::filesystem::path::preferred_separator))
        return false;
    const TGameFamily& family = GameFamilyOf(gameType);
    std::error_code error;
    // The error_code overloads make a path that cannot be examined count as missing instead of
    // throwing.
    for (std::string_view name : family.ClientFolders)
        if (!std::filesystem::is_directory(Utf8Path(folder + std::string(name)), error))
            return false;
    for (std::string_view name : family.ClientFiles)
        if (!std::filesystem::is_regular_file(Utf8Path(folder + std::string(name)), error))
            return false;
    return true;
}

} // namespace tarn
