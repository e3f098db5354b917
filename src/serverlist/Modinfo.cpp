#include "serverlist/Modinfo.h"

#include "serverlist/GameType.h"
#include "serverlist/JsonRead.h"

namespace tarn {

bool TModinfo::InitModinfo(const std::string& source, std::string& gameType) {
    if (source.empty())
        return false;
    // A body that is not JSON may be a mod list with its characters substituted. This launcher
    // carries no substitution table, so such a body is not a mod list to it.
    const std::optional<nlohmann::json> document = ParseJsonDocument(source);
    if (!document)
        return false;

    resURL = JsonText(*document, "resURL");
    resVer = JsonText(*document, "resVer");
    refer = JsonText(*document, "refer");
    urlsuffix = Low32(JsonInteger(*document, "urlsuffix"));
    currVersion = Low32(JsonInteger(*document, "currVersion"));
    reviewVersion = Low32(JsonInteger(*document, "reviewVersion"));
    if (JsonText(*document, "gameType") == kMorrowGameType)
        gameType = kMorrowGameType;
    if (const nlohmann::json* custom = JsonMember(*document, "customData")) {
        FneedNP = JsonInteger(*custom, "npOpenStatus") == 1;
        FisEncrypt = JsonInteger(*custom, "isEncrypt") == 1;
    }
    const nlohmann::json* modData = JsonMember(*document, "modData");
    if (modData && modData->is_array() && !modData->empty()) {
        const nlohmann::json& entry = modData->front();
        ModeItemAray = TModDateItem{
            JsonText(entry, "id"),        JsonText(entry, "name"),    JsonText(entry, "logo"),
            JsonText(entry, "srvlist"),   JsonText(entry, "operid"),  JsonText(entry, "winURL"),
            JsonText(entry, "noticeURL"), JsonText(entry, "homeURL"), JsonText(entry, "helpURL")};
    }
    return true;
}

} // namespace tarn
