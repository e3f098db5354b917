#pragma once

#include <optional>
#include <string>

namespace tarn {

// The repair tool ("first-aid kit") an operator may append to the launcher: one ZIP archive
// for 32-bit and one for 64-bit systems.
struct TFirstAidKitNames {
    std::string Archive;     // written next to the launcher
    std::string Folder;      // unpacked next to the launcher
    std::string VersionFile; // the remote version file of the kit pass
};
TFirstAidKitNames FirstAidKitNames(bool bo64);

inline constexpr char kFirstAidTool[] = "SuperKillller.exe";

// Writes the carried archive of the variant into homeFolder (created or replaced); false when
// the launcher carries none of that variant or it cannot be written.
bool Put360File(bool bo64, const std::string& exePath, const std::string& homeFolder);

// The tool in folder: entries in name order (letters without regard to case); a sub-folder is
// searched, depth first, before the entry's own name is compared. nullopt when there is none.
std::optional<std::string> FindFirstAidTool(const std::string& folder);

} // namespace tarn
