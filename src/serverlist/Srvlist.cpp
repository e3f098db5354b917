#include "serverlist/Srvlist.h"

#include "log/LogText.h"
#include "serverlist/JsonRead.h"

#include <optional>
#include <unordered_map>

namespace tarn {
namespace {

std::string DefaultHost(int32_t mainServerId, const std::string& root) {
    return "s" + std::to_string(mainServerId) + "-" + root;
}

// The long form names its members in full; when its tag reads as 0 the short form is read
// instead and replaces all of them, the host included. nullopt for an entry in state 5, which
// belongs to no group.
std::optional<TServerItem_JSON> ReadEntry(const nlohmann::json& entry, const std::string& root) {
    struct TFormKeys {
        const char *Tag, *Srvid, *Port, *State, *MainSrvid, *Name, *UrlSuffix, *Host;
    };
    static constexpr TFormKeys kLong{"tag",       "srvid",   "port",      "state",
                                     "mainsrvid", "srvname", "urlsuffix", "srvip"};
    static constexpr TFormKeys kShort{"t", "d", "p", "s", "m", "n", "u", "i"};

    const TFormKeys* keys = &kLong;
    if (Low32(JsonInteger(entry, kLong.Tag)) == 0)
        keys = &kShort;

    const int32_t state = Low32(JsonInteger(entry, keys->State));
    if (state == 5)
        return std::nullopt;
    TServerItem_JSON item;
    item.FTag = Low32(JsonInteger(entry, keys->Tag));
    item.Fsrvid = std::to_string(Low32(JsonInteger(entry, keys->Srvid)));
    item.Fport = std::to_string(Low32(JsonInteger(entry, keys->Port)));
    item.Fstate = std::to_string(state);
    item.Fmainsrvid = Low32(JsonInteger(entry, keys->MainSrvid));
    item.Fsrvname = JsonText(entry, keys->Name);
    item.Furlsuffix = JsonText(entry, keys->UrlSuffix);
    item.Fsrvip = JsonText(entry, keys->Host);
    if (item.Fsrvip.empty())
        item.Fsrvip = DefaultHost(item.Fmainsrvid, root);
    item.FColor = JsonText(entry, "name_color");
    item.Fbeta = JsonText(entry, "beta");
    item.Fportxy = JsonText(entry, "x");
    return item;
}

const nlohmann::json* JsonArrayMember(const nlohmann::json& value, const char* key) {
    const nlohmann::json* member = JsonMember(value, key);
    return member && member->is_array() ? member : nullptr;
}

} // namespace

bool TSrvlist::InitServerLst(const std::string& gameList) {
    if (gameList.empty())
        return false;
    const std::optional<nlohmann::json> document = ParseJsonDocument(gameList);
    if (!document) {
        ClearServerGroupLst();
        return false;
    }
    return InitServerLst(*document);
}

bool TSrvlist::InitServerLst(const nlohmann::json& document) {
    ClearServerGroupLst();

    std::vector<TServerGroupItem> groups;
    if (const nlohmann::json* groupList = JsonArrayMember(document, "serverGroup"))
        for (const nlohmann::json& group : *groupList)
            groups.emplace_back(JsonText(group, "name"), Low32(JsonInteger(group, "tag")),
                                Low32(JsonInteger(group, "hide")));

    // Every entry joins every group of its tag, so the entries are read once and found by tag.
    std::vector<TServerItem_JSON> items;
    std::unordered_map<int32_t, std::vector<size_t>> itemsOfTag;
    const std::string root = JsonText(document, "srvRoot");
    if (const nlohmann::json* entries = JsonArrayMember(document, "serverData")) {
        items.reserve(entries->size());
        for (const nlohmann::json& entry : *entries)
            if (std::optional<TServerItem_JSON> item = ReadEntry(entry, root)) {
                itemsOfTag[item->FTag].push_back(items.size());
                items.push_back(std::move(*item));
            }
    }

    // A short document of many groups and entries sharing one tag would otherwise grow
    // quadratically, to gigabytes.
    size_t memberships = 0;
    for (const TServerGroupItem& group : groups)
        if (auto found = itemsOfTag.find(group.Tag()); found != itemsOfTag.end())
            memberships += found->second.size();
    if (memberships > kMaxGroupMemberships) {
        LogFormat("server list refused: its groups would hold %zu servers, more than %zu",
                  memberships, kMaxGroupMemberships);
        return false;
    }

    FresURL = JsonText(document, "resURL");
    FsceneURL = JsonText(document, "sceneURL");
    FgmResURL = JsonText(document, "gmResURL");
    FresVer = JsonText(document, "resVer");
    Frefer = JsonText(document, "refer");
    FsrvRoot = root;
    Fcustom.hideCopyright = 0;
    if (const nlohmann::json* custom = JsonMember(document, "custom"))
        Fcustom.hideCopyright = Low32(JsonInteger(*custom, "hideCopyright"));

    for (TServerGroupItem& group : groups) {
        if (auto found = itemsOfTag.find(group.Tag()); found != itemsOfTag.end())
            for (const size_t index : found->second)
                group.AddItem(items[index]);
        AddItem(std::move(group));
    }
    return true;
}

} // namespace tarn
