#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// What the launcher-wide game-family code (GameType) decides: which client executable starts,
// where the environment file lies and what makes a folder a complete client.
struct TGameFamily {
    std::string_view ClientExecutable;
    // Sub-folders of the client folder that hold the environment file, outermost first.
    std::vector<std::string_view> EnvFolders;
    std::vector<std::string_view> ClientFolders; // must exist as folders
    std::vector<std::string_view> ClientFiles;   // must exist as plain files
};

// "Morrow" selects the "Velsaro.exe" family, any other code the "Game.exe" family.
const TGameFamily& GameFamilyOf(std::string_view gameType);

inline constexpr std::string_view kEnvFileName = "env.json";

// The family's environment-file folder under clientFolder (which ends with a delimiter),
// itself ending with a delimiter.
std::string GameEnvFolder(const std::string& clientFolder, std::string_view gameType);
std::string GameEnvPath(const std::string& clientFolder, std::string_view gameType);

// True when folder ends with a delimiter and every item of the family's list exists with the
// right kind; answers false at the first missing item.
bool IsClientFolder(const std::string& folder, std::string_view gameType);

} // namespace tarn
