/*
 * Turns the server list into the window's tree nodes, naming each server by its list index;
 * GroupServersByName hands back item pointers, so a pointer-to-index map built first translates
 * them.
 */
#include "app/ServerListView.h"

#include "serverlist/JsonRead.h"
#include "serverlist/ServerGrouping.h"

#include <unordered_map>

namespace tarn {
namespace {

std::string NodeText(const TServerItem& item) {
    return item.DisplayName() + item.StateText();
}

} // namespace

TServerListView ServerListView(const TServerList& list, int32_t savedServerId) {
    std::unordered_map<const TServerItem*, int> indexOf;
    indexOf.reserve(list.Count());
    for (size_t i = 0; i < list.Count(); ++i)
        indexOf[&list.Items(i)] = static_cast<int>(i);

    TServerListView view;
    const std::vector<TServerTreeEntry> entries = GroupServersByName(list);
    view.Nodes.reserve(entries.size());
    for (const TServerTreeEntry& entry : entries) {
        if (entry.IsGroupHeader) {
            view.Nodes.push_back({true, entry.GroupName, -1, true});
            continue;
        }
        const int index = indexOf.at(entry.Item);
        view.Nodes.push_back({false, NodeText(*entry.Item), index, entry.Item->FActive});
        // Saved id 0 picks the first server node; otherwise a server whose Srvid equals it, the
        // last one when several do. For nodes [group, A id 3, B id 5]: 0 gives 1, 5 gives 2, 7
        // leaves -1.
        const bool isDefault = savedServerId == 0
                                   ? view.DefaultNode < 0
                                   : DecimalInteger(entry.Item->Srvid()) == savedServerId;
        if (isDefault)
            view.DefaultNode = static_cast<int>(view.Nodes.size()) - 1;
    }
    return view;
}

} // namespace tarn
