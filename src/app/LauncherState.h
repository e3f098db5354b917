#pragma once

#include "account/AccountSession.h"
#include "app/LocalSettings.h"
#include "config/ExecutableRecord.h"
#include "launch/GameEnv.h"
#include "serverlist/ServerConnect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// Everything the launcher keeps for the whole run, in one object owned by the application and
// handed to the flows and windows that need it. Used on the UI thread; the flows decide what
// goes in, the windows only show it.
struct TLauncherState {
    // The decoded configuration record of the launcher executable.
    TExecutableStructure Record;
    // The settings file's values, the resolution and the selected server number.
    TDisplayState Display;
    // The login state of this run, and what every account request says about this machine.
    TAccountSession Session;
    TRequestEnvironment Request;
    // The server whose login gate was last probed, as the game start hands it to the client.
    TSelectedServer Server;
    // The game family from the mod list (kMorrowGameType or another).
    std::string GameType;
    TLaunchValues LaunchValues;
    // Process ids of the game clients this launcher started and that still run.
    std::vector<int64_t> RunningClients;
    // The launcher's own folder and the game client folder, each with a trailing delimiter.
    std::string HomePath;
    std::string ClientFolder;
};

} // namespace tarn
