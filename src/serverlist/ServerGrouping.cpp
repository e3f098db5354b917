/*
 * Builds the server tree's line order in two passes: it buckets the servers by group name, then
 * emits each bucket's header followed by that bucket's servers.
 */
#include "serverlist/ServerGrouping.h"

#include <string_view>
#include <unordered_map>

namespace tarn {

std::vector<TServerTreeEntry> GroupServersByName(const TServerList& list) {
    // Buckets in order of first occurrence; the map only finds a name's bucket.
    std::vector<std::vector<const TServerItem*>> buckets;
    std::unordered_map<std::string_view, size_t> bucketOfName;
    for (const TServerItem& server : list) {
        // A name seen for the first time takes the next bucket index. For names A, B, A the
        // entries are header A, server 0, server 2, header B, server 1.
        auto [at, added] = bucketOfName.try_emplace(server.GroupName(), buckets.size());
        if (added)
            buckets.emplace_back();
        buckets[at->second].push_back(&server);
    }

    std::vector<TServerTreeEntry> entries;
    // The count is exact: one header per bucket plus one line per server.
    entries.reserve(buckets.size() + list.Count());
    for (const auto& bucket : buckets) {
        const std::string& name = bucket.front()->GroupName();
        entries.push_back({true, name, nullptr});
        for (const TServerItem* server : bucket)
            entries.push_back({false, name, server});
    }
    return entries;
}

} // namespace tarn
