#pragma once

#include "serverlist/ServerItems.h"

#include <string>
#include <vector>

namespace tarn {

// One line of the server tree: a group header, or a server under the latest header.
struct TServerTreeEntry {
    bool IsGroupHeader = false;
    std::string GroupName;
    const TServerItem* Item = nullptr; // nullptr for a header

    bool operator==(const TServerTreeEntry&) const = default;
};

// The servers of list under their group headers. Groups come in the order in which their names
// first occur in the list, and each holds every server of that name (exact comparison) in list
// order, so equal names from different document groups share one header. Servers without a
// group name form a group of their own under an empty header. The entries point into list.
std::vector<TServerTreeEntry> GroupServersByName(const TServerList& list);

} // namespace tarn
