/*
 * Turns a scenario JSON file into a TOpsimScenario. LoadOpsimScenario reads the file and rejects
 * unknown keys at every level. It then calls the section readers in a fixed order, and they fill
 * Routes, Gates, Accounts and Downloads. One set of request paths is passed to every reader that
 * adds a path, so a path taken by the gateway, a list, a file or a download cannot be taken again.
 * Every check throws TScenarioError with the entry's name, and LoadOpsimScenario turns it into
 * nullopt plus that message.
 */
#include "OpsimScenario.h"

#include "config/Utf8Path.h"
#include "platform/CodePage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace tarn {
namespace {

using TJson = nlohmann::ordered_json;

// Carries the reason of a wrong scenario to LoadOpsimScenario; it never leaves this file.
struct TScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// 16 * 1024 * 1024 = 16777216 bytes; ReadFile applies this limit both to the scenario itself and
// to every "files" entry.
constexpr uintmax_t kMaxFileBytes = 16 * 1024 * 1024;
// Shared by the gateway, by every list route that is not sealed and by the ".json" extension
// guess.
constexpr char kJsonType[] = "application/json; charset=utf-8";

// All validation goes through here, so the first failing check ends loading; later entries are not
// examined.
void Require(bool condition, const std::string& why) {
    if (!condition)
        throw TScenarioError(why);
}

// Only unknown keys are rejected here; missing keys are left to the caller. Each key is compared
// against the whole allowed list, so {"port":1,"mode":"x"} in a gate passes, and "x" is refused
// later by the mode check.
void RequireKeys(const TJson& object, const std::string& where,
                 std::initializer_list<const char*> keys) {
    Require(object.is_object(), where + ": must be a JSON object");
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* allowed : keys)
            known = known || key == allowed;
        Require(known, where + ": unknown entry \"" + key + "\"");
    }
}

// An absent key returns the fallback unchecked, for example port 0. A present value must be an
// integer within [min, max]: 1.5 or "5" fail, and delayMs 70000 with max 60000 gives
// "where.delayMs: must be a whole number from 0 to 60000".
int64_t Integer(const TJson& object, const char* key, int64_t fallback, int64_t min, int64_t max,
                const std::string& where) {
    if (!object.contains(key))
        return fallback;
    const TJson& value = object.at(key);
    Require(value.is_number_integer() && value.get<int64_t>() >= min && value.get<int64_t>() <= max,
            where + "." + key + ": must be a whole number from " + std::to_string(min) + " to " +
                std::to_string(max));
    return value.get<int64_t>();
}

// An empty string is accepted, and a caller cannot tell it from an absent key when the fallback is
// also empty.
std::string Text(const TJson& object, const char* key, const std::string& fallback,
                 const std::string& where) {
    if (!object.contains(key))
        return fallback;
    Require(object.at(key).is_string(), where + "." + key + ": must be a text");
    return object.at(key).get<std::string>();
}

// A missing path arrives as "" from Text and fails the first check. The insert's result catches
// duplicates across all sections, not just within one.
void RequirePath(const std::string& path, std::set<std::string>& seen) {
    Require(path.starts_with('/'), "\"" + path + "\": a path must start with \"/\"");
    Require(seen.insert(path).second, "\"" + path + "\": the path is served twice");
}

// The failure entries every HTTP route may carry.
void ReadFailure(const TJson& object, const std::string& where, TOpsimRoute& route) {
    // An absent "failure" and "" both mean no failure.
    const std::string failure = Text(object, "failure", "", where);
    if (failure.empty())
        route.Failure = TOpsimFailure::None;
    else if (failure == "down")
        route.Failure = TOpsimFailure::Down;
    else if (failure == "500")
        route.Failure = TOpsimFailure::Status500;
    else if (failure == "html")
        route.Failure = TOpsimFailure::Html;
    else if (failure == "slow")
        route.Failure = TOpsimFailure::Slow;
    else
        Require(false, where + ".failure: must be \"down\", \"500\", \"html\" or \"slow\"");
    // Read for every route whatever its failure kind: 3000 ms when absent, otherwise 0 to
    // kOpsimMaxDelayMs.
    route.DelayMs = static_cast<int>(Integer(object, "delayMs", 3000, 0, kOpsimMaxDelayMs, where));
}

// The size is asked first, so a missing file reports the system's message and one over 16 MiB
// reports its size, without opening either.
std::string ReadFile(const std::filesystem::path& path, const std::string& where) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    Require(!error && size <= kMaxFileBytes,
            where + ": cannot read " + Utf8Text(path) +
                (error ? " (" + error.message() + ")" : " (larger than 16 MiB)"));
    std::ifstream in(path, std::ios::binary);
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A stream that failed to open is neither good nor at end of file, so it fails here; a fully
    // read file passes.
    Require(static_cast<bool>(in) || in.eof(), where + ": cannot read " + Utf8Text(path));
    return content;
}

// Only a fallback for entries without "type". The comparison is case-sensitive and takes only the
// last extension, so "A.HTML" and "a.tar.gz" both give application/octet-stream.
std::string ContentTypeOf(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".html" || extension == ".htm")
        return "text/html; charset=utf-8";
    if (extension == ".json")
        return kJsonType;
    if (extension == ".txt")
        return "text/plain; charset=utf-8";
    if (extension == ".css")
        return "text/css";
    if (extension == ".js")
        return "text/javascript";
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    return "application/octet-stream";
}

// The gateway needs a "path" (an empty one fails RequirePath). Its body is built once, so data
// ["a","b"] is served as {"data":["a","b"]}, and an absent data gives {"data":[]}.
void ReadGateway(const TJson& gateway, TOpsimScenario& scenario, std::set<std::string>& seen) {
    RequireKeys(gateway, "gateway", {"path", "data", "failure", "delayMs"});
    const std::string path = Text(gateway, "path", "", "gateway");
    RequirePath(path, seen);
    TOpsimRoute route;
    route.Signing = TOpsimSigning::Gateway;
    const TJson data = gateway.value("data", TJson::array());
    Require(data.is_array(), "gateway.data: must be an array of addresses");
    for (const TJson& address : data)
        Require(address.is_string(), "gateway.data: must be an array of addresses");
    route.Body = TJson{{"data", data}}.dump();
    route.ContentType = kJsonType;
    ReadFailure(gateway, "gateway", route);
    // The path was just claimed in seen, so this insert never overwrites another route.
    scenario.Routes[path] = std::move(route);
}

// A list section: path → {"document" | "documentFile" | "sameAs", "encrypt", failure}. Entries
// naming another list with "sameAs" are resolved once every section has been read.
struct TSameAs {
    // Path is the route being filled; Target is the list path whose Body is copied into it.
    std::string Path, Target;
};

// Serves all three list sections; only a sealable section (serverLists) accepts "encrypt". JSON
// order is kept, because ordered_json iterates keys as written.
void ReadLists(const TJson& section, const std::string& name, TOpsimSigning signing, bool sealable,
               const std::filesystem::path& folder, TOpsimScenario& scenario,
               std::set<std::string>& seen, std::vector<TSameAs>& sameAs) {
    Require(section.is_object(), name + ": must be a JSON object of paths");
    for (const auto& [path, entry] : section.items()) {
        const std::string where = name + "[\"" + path + "\"]";
        if (sealable)
            RequireKeys(entry, where,
                        {"document", "documentFile", "sameAs", "encrypt", "failure", "delayMs"});
        else
            RequireKeys(entry, where, {"document", "documentFile", "sameAs", "failure", "delayMs"});
        RequirePath(path, seen);
        TOpsimRoute route;
        route.Signing = signing;
        route.ContentType = kJsonType;
        // Each contains() counts as 0 or 1, so the sum must be exactly 1. An entry with both
        // "document" and "sameAs" sums to 2, and an entry with neither sums to 0; both are
        // rejected.
        Require(entry.contains("document") + entry.contains("documentFile") +
                        entry.contains("sameAs") ==
                    1,
                where + ": needs one of \"document\", \"documentFile\" or \"sameAs\"");
        if (entry.contains("sameAs")) {
            // The route is stored below with an empty Body. ResolveSameAs fills it after all list
            // sections are read, because the target may come later in the file.
            sameAs.push_back({path, Text(entry, "sameAs", "", where)});
        } else if (entry.contains("documentFile")) {
            // Only the joined path is kept; the file is not opened or checked here.
            route.LiveFile = Utf8Text(folder / Utf8Path(Text(entry, "documentFile", "", where)));
        } else {
            // A JSON value that is not a string is re-serialised compactly, so {"a": 1} is served
            // as {"a":1}.
            const TJson& document = entry.at("document");
            // A text is served as it is, so that a scenario can serve broken documents.
            route.Body = document.is_string() ? document.get<std::string>() : document.dump();
        }
        if (entry.contains("encrypt")) {
            Require(entry.at("encrypt").is_boolean(), where + ".encrypt: must be true or false");
            route.Seal = entry.at("encrypt").get<bool>();
        }
        // A sealed body is served as Base64 text, hence the ASCII type instead of JSON.
        if (route.Seal)
            route.ContentType = "text/plain; charset=us-ascii";
        ReadFailure(entry, where, route);
        scenario.Routes[path] = std::move(route);
    }
}

// The linked set rejects chains. If A sameAs B and B sameAs C, B is itself linked and its Body is
// still empty, so A fails whatever the link order. A target must also exist among the routes read
// so far, must not be the gateway and must not be a live file.
void ResolveSameAs(const std::vector<TSameAs>& sameAs, TOpsimScenario& scenario) {
    std::set<std::string> linked;
    for (const TSameAs& link : sameAs)
        linked.insert(link.Path);
    for (const TSameAs& link : sameAs) {
        const auto target = scenario.Routes.find(link.Target);
        Require(
            target != scenario.Routes.end() && target->second.Signing != TOpsimSigning::Gateway &&
                target->second.LiveFile.empty() && !linked.count(link.Target),
            "\"" + link.Path + "\".sameAs: \"" + link.Target + "\" is not a list with a document");
        // Only Body is copied; the linking route keeps its own signing, seal, content type,
        // failure and delay.
        scenario.Routes[link.Path].Body = target->second.Body;
    }
    // Runs after the copies, so a sealed route that received its body through sameAs is checked on
    // the copied text. A route that is not sealed skips the conversion.
    for (const auto& [path, route] : scenario.Routes)
        Require(!route.Seal || Utf8ToAnsi(route.Body),
                "\"" + path + "\": a sealed list must be text of the ANSI code page");
}

// Each file is read into Body now, so later changes on disk are not served; documentFile lists, by
// contrast, are read per request. "type" overrides the extension guess, and signing stays None.
void ReadFiles(const TJson& section, const std::filesystem::path& folder, TOpsimScenario& scenario,
               std::set<std::string>& seen) {
    Require(section.is_object(), "files: must be a JSON object of paths");
    for (const auto& [path, entry] : section.items()) {
        const std::string where = "files[\"" + path + "\"]";
        RequireKeys(entry, where, {"file", "type", "failure", "delayMs"});
        RequirePath(path, seen);
        const std::filesystem::path file = folder / Utf8Path(Text(entry, "file", "", where));
        TOpsimRoute route;
        route.Body = ReadFile(file, where);
        route.ContentType = Text(entry, "type", ContentTypeOf(file), where);
        ReadFailure(entry, where, route);
        scenario.Routes[path] = std::move(route);
    }
}

// Only "ident" is required; the other header fields default to 0. The ranges match the uint16_t
// and int32_t fields, so the casts below cannot truncate.
TOpsimGateReply ReadGateReply(const TJson& reply, const std::string& where) {
    RequireKeys(reply, where, {"ident", "recog", "param", "tag", "series", "body"});
    Require(reply.contains("ident"), where + ": needs \"ident\"");
    TOpsimGateReply made;
    made.Header.Ident = static_cast<uint16_t>(Integer(reply, "ident", 0, 0, 65535, where));
    made.Header.Recog =
        static_cast<int32_t>(Integer(reply, "recog", 0, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max(), where));
    made.Header.Param = static_cast<uint16_t>(Integer(reply, "param", 0, 0, 65535, where));
    made.Header.Tag = static_cast<uint16_t>(Integer(reply, "tag", 0, 0, 65535, where));
    made.Header.Series = static_cast<uint16_t>(Integer(reply, "series", 0, 0, 65535, where));
    made.Body = Text(reply, "body", "", where);
    // Rejects any body holding either character, for example "a#b".
    Require(made.Body.find_first_of("#!") == std::string::npos,
            where + ".body: \"#\" and \"!\" would break the frame");
    return made;
}

// Port 0 (any free port) may repeat; a nonzero port must differ from every other gate's. Gates
// keep JSON order, which main then follows when starting them and printing ports.
void ReadGates(const TJson& section, TOpsimScenario& scenario) {
    Require(section.is_object(), "gates: must be a JSON object of gate names");
    std::set<int64_t> ports;
    for (const auto& [name, entry] : section.items()) {
        const std::string where = "gates[\"" + name + "\"]";
        RequireKeys(entry, where, {"port", "mode", "replies"});
        TOpsimGateSpec gate;
        gate.Name = name;
        gate.Port = static_cast<int>(Integer(entry, "port", 0, 0, 65535, where));
        Require(gate.Port == 0 || ports.insert(gate.Port).second,
                where + ".port: another gate has port " + std::to_string(gate.Port));
        // An absent mode means "answer".
        const std::string mode = Text(entry, "mode", "answer", where);
        if (mode == "answer")
            gate.Mode = TOpsimGateMode::Answer;
        else if (mode == "refuse")
            gate.Mode = TOpsimGateMode::Refuse;
        else if (mode == "close")
            gate.Mode = TOpsimGateMode::Close;
        else
            Require(false, where + ".mode: must be \"answer\", \"refuse\" or \"close\"");
        const TJson replies = entry.value("replies", TJson::array());
        Require(replies.is_array(), where + ".replies: must be an array");
        for (size_t i = 0; i < replies.size(); ++i)
            gate.Replies.push_back(
                ReadGateReply(replies[i], where + ".replies[" + std::to_string(i) + "]"));
        scenario.Gates.push_back(std::move(gate));
    }
}

} // namespace

std::optional<TOpsimScenario> LoadOpsimScenario(const std::string& path, std::string& why) {
    try {
        const std::filesystem::path file = Utf8Path(path);
        // With exceptions off, malformed JSON yields a discarded value instead of throwing, and
        // the next line reports it.
        const TJson json = TJson::parse(ReadFile(file, path), nullptr, false);
        Require(!json.is_discarded(), path + ": not valid JSON");
        RequireKeys(json, "scenario",
                    {"http", "gateway", "modLists", "serverLists", "backups", "files", "gates",
                     "accounts", "downloads"});
        TOpsimScenario scenario;
        std::set<std::string> seen;
        std::vector<TSameAs> sameAs;
        if (json.contains("http")) {
            RequireKeys(json.at("http"), "http", {"port"});
            scenario.HttpPort =
                static_cast<int>(Integer(json.at("http"), "port", 0, 0, 65535, "http"));
        }
        // Gateway and list sections must come before ResolveSameAs, because sameAs targets are
        // looked up among the routes read so far. Files are read afterwards, so a sameAs pointing
        // at a "files" path is rejected.
        if (json.contains("gateway"))
            ReadGateway(json.at("gateway"), scenario, seen);
        if (json.contains("modLists"))
            ReadLists(json.at("modLists"), "modLists", TOpsimSigning::ModList, false,
                      file.parent_path(), scenario, seen, sameAs);
        if (json.contains("serverLists"))
            ReadLists(json.at("serverLists"), "serverLists", TOpsimSigning::ServerList, true,
                      file.parent_path(), scenario, seen, sameAs);
        if (json.contains("backups"))
            ReadLists(json.at("backups"), "backups", TOpsimSigning::None, false, file.parent_path(),
                      scenario, seen, sameAs);
        ResolveSameAs(sameAs, scenario);
        if (json.contains("files"))
            ReadFiles(json.at("files"), file.parent_path(), scenario, seen);
        if (json.contains("gates"))
            ReadGates(json.at("gates"), scenario);
        // The account reader reports through an optional and a reason string; a missing result is
        // turned into a throw so it leaves like every other error.
        if (json.contains("accounts")) {
            std::string accountsWhy;
            scenario.Accounts = ReadOpsimAccounts(json.at("accounts"), accountsWhy);
            Require(scenario.Accounts.has_value(), accountsWhy);
        }
        if (json.contains("downloads")) {
            std::string fault;
            auto downloads =
                ReadOpsimDownloads(json.at("downloads"), Utf8Text(file.parent_path()), fault);
            Require(downloads.has_value(), fault);
            // Download paths are claimed in seen after the HTTP routes, so one that equals a route
            // path is rejected as served twice.
            for (const auto& [route, download] : *downloads)
                RequirePath(route, seen);
            scenario.Downloads = std::move(*downloads);
        }
        return scenario;
    } catch (const TScenarioError& error) {
        why = error.what();
        return std::nullopt;
    }
}

} // namespace tarn
