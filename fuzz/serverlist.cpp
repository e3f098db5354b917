#include "serverlist/EncipheredServerList.h"
#include "serverlist/Srvlist.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The input goes through the same path a list takes: opened when sealed, then parsed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    tarn::TSrvlist list;
    if (list.InitServerLst(tarn::OpenEncipheredServerList(text))) {
        size_t memberships = 0;
        for (size_t i = 0; i < list.Count(); ++i)
            memberships += list.GetItem(i)->Count();
        if (memberships > tarn::TSrvlist::kMaxGroupMemberships)
            abort();
    }
    return 0;
}
