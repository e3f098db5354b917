#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// Process ids of the game clients this launcher started and that still run.
std::vector<int64_t>& RunningClients();

// The launcher's own folder with a trailing delimiter, recorded when the main window is made.
std::string& HomePath();

// The game client folder with a trailing delimiter, found or made by the start-up pass.
std::string& ClientFolder();

} // namespace tarn
