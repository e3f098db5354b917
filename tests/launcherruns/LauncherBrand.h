#pragma once

// What every whole-launcher test does before it starts a launcher: brand the launcher under
// test with an operator configuration (and a skin) as tarn-pack does, and read what it wrote,
// its log above all.

#include "PackBuild.h"
#include "platform/Files.h"
#include "support/TestSupport.h"
#include "update/ArchiveMaker.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace tarn::test {

inline std::string ReadOr(const std::string& path, const std::string& fallback = {}) {
    return ReadWholeFile(path).value_or(fallback);
}

// Brands TARN_LAUNCHER_PATH with config (written beside the skin into site) into out; skin is a
// skin description or component stream file, or empty for none. Answers out.
inline std::string BrandLauncher(const nlohmann::json& config, const std::filesystem::path& site,
                                 const std::string& out, const std::string& skin = {}) {
    const std::filesystem::path configPath =
        site / (config.value("sTitle", std::string("launcher")) + ".json");
    WriteFile(configPath, config.dump());
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    TPackBuildOptions options;
    options.Base = TARN_LAUNCHER_PATH;
    options.Config = configPath;
    options.Skin = skin;
    options.Out = out;
    std::string why;
    EXPECT_TRUE(PackBuild(options, why)) << why;
    return out;
}

// The list service of a run as tarn-opsim's scenario: a gateway naming one mod list, which names
// the server list; serverList is that list's entry ({"document": …} or {"documentFile": …}).
inline nlohmann::json ListService(const nlohmann::json& modDocument,
                                  const nlohmann::json& serverList) {
    return {
        {"gateway", {{"path", "/gateway"}, {"data", {"{http}/gsl/main/r/gsl/auth/mod_list_auth"}}}},
        {"modLists", {{"/gsl/main/r/gsl/auth/mod_list_auth", {{"document", modDocument}}}}},
        {"serverLists", {{"/gsl/auth/server_list_auth", serverList}}}};
}

// A mod list whose client packages come from the download host's "/client/".
inline nlohmann::json ClientModList() {
    return {{"modData",
             {{{"id", "1"},
               {"srvlist", "{http}/gsl/auth/server_list_auth"},
               {"winURL", "{http}/client/"}}}}};
}

// A server list of one server, 青龙 (id 101) in 一区, whose gate listens on gatePort.
inline nlohmann::json OneServerList(int gatePort) {
    return {{"serverGroup", {{{"tag", 1}, {"name", "一区"}}}},
            {"serverData",
             {{{"tag", 1},
               {"srvid", 101},
               {"srvname", "青龙"},
               {"srvip", "127.0.0.1"},
               {"port", gatePort}}}}};
}

// The version file and the patch that every client-package pass asks for after the package (a
// fresh folder takes the patch too), written into site and served beside the package.
inline void ServeVersionAndPatch(nlohmann::json& scenario, const std::filesystem::path& site,
                                 const std::string& resVer = {}) {
    WriteZip(site / "patch.zip", {{"patch-notes.txt", "patch 1.0.1"}});
    WriteFile(site / "version.txt", R"({"version":"1.0.1"})");
    scenario["downloads"]["/client/mod_brisk_patch.zip" + resVer] = {
        {"file", (site / "patch.zip").string()}};
    scenario["files"]["/client/mod_brisk_version.txt"] = {
        {"file", (site / "version.txt").string()}};
}

// The log of the launchers run with this home folder.
inline std::string LauncherLog(const std::string& home) {
    return ReadOr(home + "/cache/tarnwick/tarnwick.log");
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The n-th line (from 1) that contains part, from part to the line's end; empty when there
// are fewer.
inline std::string NthLineWith(const std::string& text, const std::string& part, size_t n) {
    size_t at = std::string::npos;
    for (size_t i = 0; i < n; ++i) {
        at = text.find(part, at + 1);
        if (at == std::string::npos)
            return {};
    }
    return text.substr(at, text.find('\n', at) - at);
}

} // namespace tarn::test
