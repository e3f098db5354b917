#pragma once

#include "account/AccountSession.h"
#include "config/ExecutableRecord.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// Launch values that reach the client when something provides them; the launcher itself
// leaves them as they start. Used on the UI thread.
struct TLaunchValues {
    std::string GameName = "Hello";
    std::string ModId;
    std::string SubModId;
    // "CloseGameID", "baseUrl", "param1" … "param5": written only when non-empty.
    std::map<std::string, std::string> Optional;
    // The four QQ-game values: written, with their three flags, only when all are non-empty.
    std::string QQGameAppId;
    std::string QQGameAppKey;
    std::string QQGameOpenId;
    std::string QQGameOpenKey;
};

// Everything the environment file carries, gathered by the caller from the launcher state.
struct TGameEnv {
    TExecutableStructure Record;
    TAccountSession Session;
    std::string ResolutionText; // "width*height"; empty means 1024*768
    int32_t ServerId = 0;
    TLaunchValues Values;
};

// The environment file's plain text: one compact JSON object in which the double quote, the
// backslash and the control characters are escaped; every other character, the slash and
// non-ASCII included, is written as itself, as the clients expect.
std::string GameEnvText(const TGameEnv& env);

// Reads such a text back (a reader of the file, not the launcher, needs this): nullopt when it
// is not a JSON object.
std::optional<nlohmann::ordered_json> ReadGameEnvText(std::string_view text);

// Writes the environment file at path as sealed text, creating the folders the family puts it
// in. false, with the reason, when the folder or the file cannot be made or written.
bool WriteGameEnv(const TGameEnv& env, const std::string& path, std::string* why = nullptr);

} // namespace tarn
