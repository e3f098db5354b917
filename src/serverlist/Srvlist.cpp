#include "serverlist/Srvlist.h"

#include "serverlist/JsonRead.h"

#include <optional>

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
    ClearServerGroupLst();
    const std::optional<nlohmann::json> document = ParseJsonDocument(gameList);
    if (!document)
        return false;

    FresURL = JsonText(*document, "resURL");
    FsceneURL = JsonText(*document, "sceneURL");
    FgmResURL = JsonText(*document, "gmResURL");
    FresVer = JsonText(*document, "resVer");
    Frefer = JsonText(*document, "refer");
    FsrvRoot = JsonText(*document, "srvRoot");

    if (const nlohmann::json* groups = JsonArrayMember(*document, "serverGroup"))
        for (const nlohmann::json& group : *groups)
            AddItem(TServerGroupItem(JsonText(group, "name"), Low32(JsonInteger(group, "tag")),
                                     Low32(JsonInteger(group, "hide"))));

    Fcustom.hideCopyright = 0;
    if (const nlohmann::json* custom = JsonMember(*document, "custom"))
        Fcustom.hideCopyright = Low32(JsonInteger(*custom, "hideCopyright"));

    const nlohmann::json* entries = JsonArrayMember(*document, "serverData");
    if (!entries)
        return true;
    // Every entry is matched against every group, so each is read once up front, and the tags
    // are kept apart so that the matching walks a small array.
    std::vector<TServerItem_JSON> items;
    std::vector<int32_t> tags;
    items.reserve(entries->size());
    tags.reserve(entries->size());
    for (const nlohmann::json& entry : *entries)
        if (std::optional<TServerItem_JSON> item = ReadEntry(entry, FsrvRoot)) {
            tags.push_back(item->FTag);
            items.push_back(std::move(*item));
        }
    for (TServerGroupItem& group : FGroup)
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == group.Tag())
                group.AddItem(items[i]);
    return true;
}

} // namespace tarn
