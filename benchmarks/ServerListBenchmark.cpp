#include "serverlist/GateFrame.h"
#include "serverlist/ServerGrouping.h"
#include "serverlist/ServerInfo.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

constexpr int kGroups = 200;
constexpr int kServers = 20000;

// A large operator's list: 200 groups, 20 000 long-form servers spread over them, a few with
// proxy ports and a few in state 5.
const std::string& LargeServerList() {
    static const std::string text = [] {
        nlohmann::json document = {{"srvRoot", "game.example"}, {"resVer", "1.0"}};
        nlohmann::json& groups = document["serverGroup"] = nlohmann::json::array();
        for (int g = 1; g <= kGroups; ++g)
            groups.push_back(
                {{"tag", g}, {"name", "电信" + std::to_string(g) + "区"}, {"hide", 0}});
        nlohmann::json& servers = document["serverData"] = nlohmann::json::array();
        for (int i = 0; i < kServers; ++i) {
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

void LoadLargeServerList(benchmark::State& state) {
    const std::string& text = LargeServerList();
    for (auto _ : state) {
        TServerInfo info;
        benchmark::DoNotOptimize(info.LoadServerListFromJSONString(text));
        benchmark::DoNotOptimize(info.ServerList().Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(LoadLargeServerList)->Unit(benchmark::kMillisecond);

// The reference for the load: the same text parsed into a document, nothing else.
void ParseLargeServerListOnly(benchmark::State& state) {
    const std::string& text = LargeServerList();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text).size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseLargeServerListOnly)->Unit(benchmark::kMillisecond);

void GroupLargeServerList(benchmark::State& state) {
    TServerInfo info;
    info.LoadServerListFromJSONString(LargeServerList());
    for (auto _ : state)
        benchmark::DoNotOptimize(GroupServersByName(info.ServerList()));
    state.counters["servers"] = static_cast<double>(info.ServerList().Count());
}
BENCHMARK(GroupLargeServerList)->Unit(benchmark::kMillisecond);

// A 48 KB list of 8 000 groups and 8 000 entries, all of tag 0: every entry would join every
// group. Run alone under /usr/bin/time -v to see the memory it takes.
void LoadSameTagServerList(benchmark::State& state) {
    std::string text = R"({"serverGroup":[{})";
    for (int i = 1; i < 8000; ++i)
        text += ",{}";
    text += R"(],"serverData":[{})";
    for (int i = 1; i < 8000; ++i)
        text += ",{}";
    text += "]}";
    for (auto _ : state) {
        TServerInfo info;
        benchmark::DoNotOptimize(info.LoadServerListFromJSONString(text));
    }
}
BENCHMARK(LoadSameTagServerList)->Unit(benchmark::kMillisecond);

// One read of a mebibyte of empty gate frames, as a hostile gate may send it.
void ReceiveMebibyteOfEmptyGateFrames(benchmark::State& state) {
    std::string read;
    while (read.size() < (1u << 20))
        read += "#!";
    for (auto _ : state) {
        TGateReceiver receiver;
        benchmark::DoNotOptimize(receiver.Feed(read));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(read.size()));
}
BENCHMARK(ReceiveMebibyteOfEmptyGateFrames)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarn
