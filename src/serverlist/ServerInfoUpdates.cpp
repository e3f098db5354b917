/*
 * Reads the launcher's self-update members and the update items out of a parsed server-list
 * document. The three readers share one rule: a missing member leaves the field alone, and a
 * member of another kind also leaves it alone but logs the member's path. That path is built from
 * the where prefix and the key.
 */
#include "log/LogText.h"
#include "serverlist/JsonRead.h"
#include "serverlist/ServerInfo.h"

namespace tarn {
namespace {

using TJson = nlohmann::json;

void WrongType(const std::string& where, const char* expected) {
    LogFormat("server list: %s ignored, not %s", where.c_str(), expected);
}

void ReadText(const TJson& object, const char* key, const std::string& where, std::string& into) {
    const TJson* value = JsonMember(object, key);
    if (!value)
        return;
    if (value->is_string())
        into = value->get<std::string>();
    else
        WrongType(where + key, "a text");
}

void ReadBool(const TJson& object, const char* key, const std::string& where, bool& into) {
    const TJson* value = JsonMember(object, key);
    if (!value)
        return;
    if (value->is_boolean())
        into = value->get<bool>();
    else
        WrongType(where + key, "true or false");
}

template <typename TValue>
void ReadNumber(const TJson& object, const char* key, const std::string& where, int64_t max,
                TValue& into) {
    const TJson* value = JsonMember(object, key);
    if (!value)
        return;
    // Only JSON integers within 0..max pass, so 3.0 or -1 is refused. The bounds keep the cast
    // inside the target: 4 for the five download kinds, 2 for the three download types, 255 for a
    // uint8_t.
    if (value->is_number_integer() && value->get<int64_t>() >= 0 && value->get<int64_t>() <= max)
        into = static_cast<TValue>(value->get<int64_t>());
    else
        WrongType(where + key, ("a whole number from 0 to " + std::to_string(max)).c_str());
}

} // namespace

void TServerInfo::LoadUpdateMembers(const TJson& document) {
    if (!document.is_object())
        return;
    ReadText(document, "LoginVerURL", "", FLoginVerURL);
    ReadText(document, "LoginVerMD5", "", FLoginVerMD5);
    ReadBool(document, "LoginVerZip", "", FLoginVerZip);
    ReadNumber(document, "LoginVerKind", "", 4, FLoginVerKind);
    ReadText(document, "LoginVerFile", "", FLoginVerFile);
    ReadNumber(document, "MaxClient", "", 255, FMaxClient);
    const TJson* items = JsonMember(document, "UpdateItems");
    if (!items)
        return;
    // An UpdateItems member that is not an array keeps the items already held.
    if (!items->is_array()) {
        WrongType("UpdateItems", "an array");
        return;
    }
    // A valid array replaces the items even when none of its entries is an object, which leaves
    // the list empty.
    FUpdateItems.Clear();
    for (size_t i = 0; i < items->size(); ++i) {
        const TJson& entry = (*items)[i];
        // With this prefix a log line reads, for example, "UpdateItems[2].Url ignored, not a
        // text".
        const std::string where = "UpdateItems[" + std::to_string(i) + "].";
        if (!entry.is_object()) {
            WrongType(where, "an object");
            continue;
        }
        TUpdateItem& item = FUpdateItems.Add();
        ReadText(entry, "Url", where, item.FUrl);
        ReadText(entry, "Code", where, item.FCode);
        ReadBool(entry, "Zip", where, item.FZip);
        ReadText(entry, "FileName", where, item.FFileName);
        ReadText(entry, "Path", where, item.FPath);
        ReadNumber(entry, "DownKind", where, 4, item.FUPKind);
        ReadNumber(entry, "DownType", where, 2, item.FDownType);
        ReadBool(entry, "Enabled", where, item.FEnable);
        item.FName = item.FFileName;
    }
}

} // namespace tarn
