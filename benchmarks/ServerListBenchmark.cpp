#include "LargeServerList.h"
#include "serverlist/GateFrame.h"
#include "serverlist/ServerGrouping.h"
#include "serverlist/ServerInfo.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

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
