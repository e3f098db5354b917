#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

// One resolved gate endpoint per host text, kept for the whole run so each host is resolved
// once (unless its resolution came back empty).
struct TServerConnectInfo {
    std::string FDomain;       // the host text as the server entry writes it
    std::string FIP;           // dotted IPv4 address; empty until resolved
    int32_t FPort = 0;         // port of the entry that first used this host
    bool FConnect = false;     // the host has been resolved
    uint32_t FLastConnect = 0; // tick count of that resolution
};

class TServerConnectList {
public:
    TServerConnectInfo& AddDomain(const std::string& domain);
    // The first endpoint whose host text or address equals address; nullptr when none does.
    TServerConnectInfo* GetServer(const std::string& address);

private:
    std::vector<std::unique_ptr<TServerConnectInfo>> FList;
};

// True when a dotted IPv4 address appears anywhere in text (the pattern is not anchored, so a
// host name holding a dotted quad counts as an address).
bool IsIPv4Text(const std::string& text);

// The server the game client will be started for, chosen in the window. Its number
// (SelectedServerId) lives with the display state, which saves it as the default server.
struct TSelectedServer {
    std::string SelectedServerName;
    std::string SelectedServerAddress;
    int32_t SelectedServerPort = 0;
    std::string SelectedServerKey;
};

} // namespace tarn
