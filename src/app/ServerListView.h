#pragma once

#include "app/MainWindowPort.h"
#include "serverlist/ServerItems.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tarn {

// What the main window shows of the server list: the tree's nodes, whose server nodes are also
// the server comboboxes' entries, each server given by its index in the list.
struct TServerListView {
    std::vector<TServerTreeNode> Nodes;
    // The node of the server saved as default, or of the first server when none is saved; -1
    // when there is no such node.
    int DefaultNode = -1;
};

// The servers under their group headers, as GroupServersByName orders them.
TServerListView ServerListView(const TServerList& list, int32_t savedServerId);

} // namespace tarn
