#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// The skin's resolution list; the resolution index points into it.
inline constexpr std::array<std::string_view, 10> kResolutionTexts = {
    "1920x1080", "1600x1024", "1600x900", "1440x900", "1366x768",
    "1280x800",  "1280x720",  "1152x864", "1024x768", "800x600",
};
inline constexpr int32_t kDefaultResolutionIndex = 8;

// The display and login state shared by the skin's resolution list, the
// game-settings dialog, the account requests and the game start. Used on the UI thread only.
struct TDisplayState {
    std::string RememberedAccount; // saved as "Account"
    int32_t SelectedServerId = 0;  // saved as "SID"
    // The skin's resolution list: what the account requests and the environment file report.
    // The index, into kResolutionTexts, is saved as "Resolution".
    int32_t ResolutionIndex = kDefaultResolutionIndex;
    std::string ResolutionText;
    int32_t ResolutionWidth = 1024;
    int32_t ResolutionHeight = 768;
    // The game-settings dialog: goes into the start record.
    bool FullScreen = false;  // saved as "FullScreen"
    bool VerticalSync = true; // saved as "WaitVBlank"
    bool Acceleration3D = true;
    bool ClassicInterface = false;
    int32_t DisplayWidth = 1024;
    int32_t DisplayHeight = 768;
    // The password of this process's last login request; never saved.
    std::string RememberedPassword;

    bool operator==(const TDisplayState&) const = default;
};

// The settings file of a launcher title: UserPrivateFolder() + title + ".ini". Path delimiters
// in the title become '_', so no title can place the file outside that folder. Empty when the
// folder is not available.
std::string GetConfigFileName(const std::string& title);

// Reads the "Client" section, or the older "客户端" one when "Client" has no resolution, into
// state. A missing file is logged and leaves state as it is.
void LoadLocalSettings(const std::string& title, TDisplayState& state);

// Writes the "Client" section atomically, keeping everything else in the file. false when the
// file cannot be written; callers do not report it.
bool SaveLocalSettings(const std::string& title, const TDisplayState& state);

struct TResolution {
    int32_t Width = 1024;
    int32_t Height = 768;

    bool operator==(const TResolution&) const = default;
};

// Digits before the first non-digit are the width, digits after it the height; any further
// non-digit is skipped. A part that is not a number takes 1024 or 768.
TResolution ParseResolution(std::string_view text);

// The state side of loading the skin's resolution list: logs, brings the index back into the
// list (8 when outside) and takes that entry as the resolution. The caller fills the skin's
// list with kResolutionTexts and selects state.ResolutionIndex. componentCount is the number of
// components of the main window, for the log.
void LoadResolution(int componentCount, TDisplayState& state);

// The skin's resolution list changed; selectedIndex is -1 when nothing is selected, which
// keeps the current resolution.
void ResolutionComboboxChange(int selectedIndex, const std::string& selectedText,
                              TDisplayState& state);

} // namespace tarn
