/*
 * Provides the server state suffix and the Assign copies of the collection items. Each Assign runs
 * the base's copy first, then copies its own fields one by one.
 */
#include "serverlist/ServerItems.h"

namespace tarn {

const char* TServerItem::GetStateText() const {
    switch (FState) {
    case 1:
        return "-新服";
    case 2:
        return "-畅通";
    case 3:
        return "-爆满";
    case 4:
        return "-维护";
    default:
        // Any code outside 1 to 4, the default 0 included, shows no suffix.
        return "";
    }
}

void TServerItem::Assign(const TServerItem& source) {
    TuCollectionItem::Assign(source);
    FPort = source.FPort;
    FHost = source.FHost;
    FServerName = source.FServerName;
    FGroupName = source.FGroupName;
    FKey = source.FKey;
    FDisplayName = source.FDisplayName;
    FImageIndex = source.FImageIndex;
}

void TUpdateItem::Assign(const TUpdateItem& source) {
    TuCollectionItem::Assign(source);
    FUrl = source.FUrl;
    FCode = source.FCode;
    FZip = source.FZip;
    FFileName = source.FFileName;
    FPath = source.FPath;
    FUPKind = source.FUPKind;
    FDownType = source.FDownType;
}

} // namespace tarn
