#pragma once

#include <optional>
#include <string>

namespace tarn {

// The player's private folder, standing for "the user's temporary folder" of the launcher:
// settings, list cache and log live here. $XDG_CACHE_HOME/tarnwick/ (default
// ~/.cache/tarnwick/), created with mode 0700 on first use; files in it are written 0600.
// Ends with '/'. Empty when it can neither be found nor created.
std::string UserPrivateFolder();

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
