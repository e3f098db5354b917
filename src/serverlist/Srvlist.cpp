/*
 * Fills a TSrvlist from a server-list text, or from one already read. Entries are indexed by tag,
 * and the total number of group memberships is checked before anything is copied. Then the
 * top-level texts are read from the leftover members, and each group is appended with its entries
 * in document order. The groups and entries of the read text are consumed; its members stay.
 */
#include "serverlist/Srvlist.h"

#include "log/LogText.h"
#include "serverlist/JsonRead.h"
#include "serverlist/ServerListReader.h"

#include <optional>
#include <unordered_map>

namespace tarn {

// An empty text returns before ClearServerGroupLst, so the groups already held stay. Unparsable
// text empties them.
bool TSrvlist::InitServerLst(const std::string& gameList) {
    if (gameList.empty())
        return false;
    std::optional<TServerListText> read = ReadServerListText(gameList);
    if (!read) {
        ClearServerGroupLst();
        return false;
    }
    return InitServerLst(*read);
}

// Clearing first means a refusal over kMaxGroupMemberships also leaves the groups empty.
bool TSrvlist::InitServerLst(TServerListText& read) {
    ClearServerGroupLst();

    // Every entry joins every group of its tag, so the entries are found by tag.
    struct TTagged {
        std::vector<size_t> Entries;
        size_t GroupsLeft = 0;
    };
    // Maps each tag to its entry indexes in document order. GroupsLeft counts the groups still to
    // be filled for that tag.
    std::unordered_map<int32_t, TTagged> ofTag;
    for (size_t i = 0; i < read.FEntries.size(); ++i)
        ofTag[read.FEntries[i].FTag].Entries.push_back(i);

    // A short document of many groups and entries sharing one tag would otherwise grow
    // quadratically, to gigabytes.
    size_t memberships = 0;
    // Example: three groups and four entries with tag 7 give memberships 12 and GroupsLeft 3.
    // Groups whose tag no entry carries add nothing.
    for (const TServerGroupItem& group : read.FGroups)
        if (auto found = ofTag.find(group.Tag()); found != ofTag.end()) {
            memberships += found->second.Entries.size();
            ++found->second.GroupsLeft;
        }
    // The limit is checked before any member is read or group added, so no copying happens for a
    // refused list.
    if (memberships > kMaxGroupMemberships) {
        LogFormat("server list refused: its groups would hold %zu servers, more than %zu",
                  memberships, kMaxGroupMemberships);
        return false;
    }

    const nlohmann::json& members = read.FMembers;
    FresURL = JsonText(members, "resURL");
    FsceneURL = JsonText(members, "sceneURL");
    FgmResURL = JsonText(members, "gmResURL");
    FresVer = JsonText(members, "resVer");
    Frefer = JsonText(members, "refer");
    FsrvRoot = JsonText(members, "srvRoot");
    // Reset first, so a document without "custom" leaves hideCopyright at 0.
    Fcustom.hideCopyright = 0;
    if (const nlohmann::json* custom = JsonMember(members, "custom"))
        Fcustom.hideCopyright = Low32(JsonInteger(*custom, "hideCopyright"));

    FGroup.reserve(read.FGroups.size());
    for (TServerGroupItem& group : read.FGroups) {
        if (auto found = ofTag.find(group.Tag()); found != ofTag.end()) {
            // The last group of a tag takes the entries themselves, any before it copies.
            const bool last = --found->second.GroupsLeft == 0;
            group.Reserve(found->second.Entries.size());
            for (const size_t index : found->second.Entries) {
                if (last)
                    group.AddItem(std::move(read.FEntries[index]));
                else
                    group.AddItem(read.FEntries[index]);
            }
        }
        // Groups with no matching entries are still added, empty, in document order.
        AddItem(std::move(group));
    }
    // Drops the moved-from leftovers. FMembers is not touched.
    read.FGroups.clear();
    read.FEntries.clear();
    return true;
}

} // namespace tarn
