#pragma once

#include <cstdint>

namespace tarn {

// The operator's server and update configuration. It grows with the server list; for now it
// holds what the window and the start-up pass read.
class TServerInfo {
public:
    uint8_t FMaxClient = 3;     // most game clients that may run at once
    bool FEnabledMini = false;  // mini client enabled
};

} // namespace tarn
