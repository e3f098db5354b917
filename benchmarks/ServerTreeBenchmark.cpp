#include "LargeServerList.h"
#include "app/ServerListView.h"
#include "serverlist/ServerInfo.h"
#include "ui/controls/TreeView.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace tarn {
namespace {

// Widgets need the one application object; it lives until the process ends.
void EnsureApplication() {
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tarn_serverlist_benchmark";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The loaded large list as the window shows it: the nodes built from the servers, the tree
// filled with them and painted once. Judged against LoadLargeServerList.
void FillAndPaintServerTree(benchmark::State& state) {
    EnsureApplication();
    TServerInfo info;
    info.LoadServerListFromJSONString(LargeServerList());
    for (auto _ : state) {
        auto tree = std::make_unique<TuTreeView>();
        tree->resize(240, 360);
        TServerListView view = ServerListView(info.ServerList(), 0);
        tree->Fill(std::move(view.Nodes), view.DefaultNode);
        benchmark::DoNotOptimize(tree->grab());
        // A tree is filled once per list; freeing it belongs to the end of the run.
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] =
        static_cast<double>(ServerListView(info.ServerList(), 0).Nodes.size());
}
BENCHMARK(FillAndPaintServerTree)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarn
