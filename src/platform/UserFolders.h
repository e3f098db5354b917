#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The player's home folder: $HOME, else the password database's; empty when neither names one.
std::string HomeFolder();

// The player's private folder, standing for "the user's temporary folder" of the launcher:
// settings, list cache and log live here. $XDG_CACHE_HOME/tarnwick/ (default
// ~/.cache/tarnwick/), created with mode 0700 on first use; files in it are written 0600.
// Ends with '/'. Empty when it can neither be found nor created.
std::string UserPrivateFolder();

// A file of the private folder named after a launcher title: UserPrivateFolder() + title +
// extension. '/', '\\' and NUL in the title become '_': the title comes from the operator's
// record, and neither a path delimiter nor a NUL (which would cut the name short of its
// extension) may place the file anywhere else. Empty when the folder is not available.
std::string UserPrivateFile(const std::string& title, std::string_view extension);

// Where the launcher keeps what stands for registry values: $XDG_CONFIG_HOME/tarnwick/
// (default ~/.config/tarnwick/), mode 0700, with a trailing '/'.
std::string UserConfigFolder();

// "The system temporary folder": $TMPDIR or /tmp, with a trailing '/'.
std::string SystemTempFolder();

// A new empty file (mode 0600) or folder (mode 0700) in the system temporary folder whose
// name starts with prefix. nullopt when it cannot be made.
std::optional<std::string> MakeTempFile(const std::string& prefix);
std::optional<std::string> MakeTempFolder(const std::string& prefix);

} // namespace tarn
