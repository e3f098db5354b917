#pragma once

#include <string>

namespace tarn {

// The desktop shortcut that starts the installed launcher: a desktop entry (.desktop file) on
// POSIX desktops, a shell link (.lnk) on Windows.

// The user's desktop folder, with a trailing delimiter. POSIX systems: what
// "xdg-user-dir DESKTOP" names, else ~/Desktop; empty when there is no home folder. Windows:
// the shell's desktop folder.
std::string DesktopFolder();

// The shortcut of a title in folder: title + ".desktop" (".lnk" on Windows), with the
// characters a file name cannot hold ('/', and on Windows also \ : * ? " < > |) becoming '_'.
std::string DesktopEntryPath(const std::string& folder, const std::string& title);

// The text of a desktop entry (POSIX systems): an application started as target (quoted as the
// desktop-entry rules require), in target's folder, named title.
std::string DesktopEntryText(const std::string& target, const std::string& title);

// Writes the shortcut into folder unless one of that name exists (it is left alone, wherever
// it points). A desktop entry is marked executable, as desktops require before they start it;
// a shell link starts target in target's folder, with title as its description and target's
// first icon. True when the shortcut exists afterwards.
bool CreateDesktopEntry(const std::string& folder, const std::string& target,
                        const std::string& title);

} // namespace tarn
