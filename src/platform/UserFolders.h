#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The player's home folder: $HOME, else the password database's (Windows: %USERPROFILE%, else
// the shell's profile folder); empty when none is named.
std::string HomeFolder();

// "The user's temporary folder" of the launcher: settings, list cache and log live here.
// Windows: the system's temporary folder for the user (TMP, TEMP or the profile's) in its long
// form, with a trailing backslash. POSIX systems: a private folder, $XDG_CACHE_HOME/tarnwick/
// (default ~/.cache/tarnwick/), created with mode 0700 on first use, files in it written 0600,
// with a trailing '/'. Empty when it can neither be found nor created.
std::string UserPrivateFolder();

// A file of the private folder named after a launcher title: UserPrivateFolder() + title +
// extension. '/', '\\' and NUL in the title become '_' (on Windows also control characters and
// : * ? " < > |): the title comes from the operator's record, and neither a path delimiter nor
// a NUL (which would cut the name short of its extension) may place the file anywhere else.
// Empty when the folder is not available.
std::string UserPrivateFile(const std::string& title, std::string_view extension);

// Where the launcher keeps what stands for registry values on POSIX systems:
// $XDG_CONFIG_HOME/tarnwick/ (default ~/.config/tarnwick/), mode 0700, with a trailing '/'.
// Windows: %APPDATA%\tarnwick\.
std::string UserConfigFolder();

// "The system temporary folder": $TMPDIR or /tmp, with a trailing '/'; on Windows the same
// folder as UserPrivateFolder().
std::string SystemTempFolder();

// A new empty file (mode 0600) or folder (mode 0700, with a trailing delimiter) in the system
// temporary folder whose name starts with prefix. nullopt when it cannot be made.
std::optional<std::string> MakeTempFile(const std::string& prefix);
std::optional<std::string> MakeTempFolder(const std::string& prefix);

} // namespace tarn
