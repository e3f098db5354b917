#pragma once

#include "OpsimAccount.h"
#include "OpsimDownload.h"
#include "serverlist/GateMessage.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// A scenario of the local operator services: what the HTTP server answers on which path and
// which gates listen. docs/opsim.md describes the JSON form.

// The placeholder that scenario texts use for "http://127.0.0.1:PORT" of the HTTP server.
inline constexpr char kOpsimHttpPlaceholder[] = "{http}";

enum class TOpsimFailure { None, Down, Status500, Html, Slow };

// How a request to a route must be signed.
enum class TOpsimSigning { None, Gateway, ModList, ServerList };

struct TOpsimRoute {
    TOpsimSigning Signing = TOpsimSigning::None;
    std::string Body; // may hold the placeholder
    // A list read from this file at every request instead of Body, so that a test may change
    // it between two starts of a launcher.
    std::string LiveFile;
    std::string ContentType;
    bool Seal = false; // served as the Base64 text of a sealed text of the body's ANSI bytes
    TOpsimFailure Failure = TOpsimFailure::None;
    int DelayMs = 0; // of a "slow" route
};

enum class TOpsimGateMode { Answer, Refuse, Close };

struct TOpsimGateReply {
    TDefaultMessage Header;
    std::string Body; // sent after the header, inside the same frame
};

struct TOpsimGateSpec {
    std::string Name;
    int Port = 0; // 0: any free port
    TOpsimGateMode Mode = TOpsimGateMode::Answer;
    std::vector<TOpsimGateReply> Replies; // sent once the handshake answer checks out
};

struct TOpsimScenario {
    int HttpPort = 0;                          // 0: any free port
    std::map<std::string, TOpsimRoute> Routes; // by exact request path
    std::vector<TOpsimGateSpec> Gates;
    std::optional<TOpsimAccountSpec> Accounts; // the account service, when the scenario has one
    std::map<std::string, TOpsimDownload> Downloads; // by exact request path
};

// Longest delay a "slow" route may ask for.
inline constexpr int kOpsimMaxDelayMs = 60000;

// Reads a scenario file; files it names are read relative to its folder. nullopt with the
// reason, naming the entry, when the scenario is wrong.
std::optional<TOpsimScenario> LoadOpsimScenario(const std::string& path, std::string& why);

} // namespace tarn
