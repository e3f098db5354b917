#pragma once

#include <string>

namespace tarn {

// The user's desktop folder: what "xdg-user-dir DESKTOP" names, else ~/Desktop. With a
// trailing '/'; empty when there is no home folder.
std::string DesktopFolder();

// The desktop entry of a title in folder: title + ".desktop", '/' in the title becoming '_'.
std::string DesktopEntryPath(const std::string& folder, const std::string& title);

// The entry's text: an application started as target (quoted as the desktop-entry rules
// require), in target's folder, named title.
std::string DesktopEntryText(const std::string& target, const std::string& title);

// Writes the entry into folder unless one of that name exists (it is left alone, wherever it
// points), and marks it executable as desktops require before they start it. True when the
// entry exists afterwards.
bool CreateDesktopEntry(const std::string& folder, const std::string& target,
                        const std::string& title);

} // namespace tarn
