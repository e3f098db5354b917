/*
 * Builds the large server list that the load, grouping and tree benchmarks parse. The JSON text is
 * made on the first call and kept for the life of the process, so every run reads the same bytes
 * and building them is never timed.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tarn {

inline constexpr int kGroups = 200;
inline constexpr int kServers = 20000;

// A large operator's list: 200 groups, 20 000 long-form servers spread over them, a few with
// proxy ports and a few in state 5.
inline const std::string& LargeServerList() {
    // A static local set by an immediately called lambda is initialised only once, even when
    // several callers arrive first at the same time.
    static const std::string text = [] {
        nlohmann::json document = {{"srvRoot", "game.example"}, {"resVer", "1.0"}};
        nlohmann::json& groups = document["serverGroup"] = nlohmann::json::array();
        for (int g = 1; g <= kGroups; ++g)
            groups.push_back(
                {{"tag", g}, {"name", "电信" + std::to_string(g) + "区"}, {"hide", 0}});
        nlohmann::json& servers = document["serverData"] = nlohmann::json::array();
        for (int i = 0; i < kServers; ++i) {
            // Server 30, for example, gets tag 31, srvid 100030, port 7030 and state 0. It also
            // gets a srvip because 30 is a multiple of 3, and an x of 9030 because it is a
            // multiple of 10.
            nlohmann::json server = {{"tag", i % kGroups + 1},
                                     {"srvid", 100000 + i},
                                     {"srvname", "龙腾" + std::to_string(i) + "服"},
                                     {"port", 7000 + i % 100},
                                     {"state", i % 6},
                                     {"mainsrvid", i},
                                     {"urlsuffix", "s" + std::to_string(i)},
                                     {"name_color", "#00ff00"}};
            if (i % 3 == 0)
                server["srvip"] = "gate" + std::to_string(i) + ".example";
            if (i % 10 == 0)
                server["x"] = std::to_string(9000 + i % 50);
            servers.push_back(std::move(server));
        }
        return document.dump();
    }();
    return text;
}

} // namespace tarn
