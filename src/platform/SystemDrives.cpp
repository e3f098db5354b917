/*
 * POSIX versions: relocation never applies and never happens.
 */
#include "platform/DriveRelocation.h"

namespace tarn {

bool DriveRelocationApplies() {
    return false;
}

bool RelocateFromSystemDrive(const std::string&, std::string*) {
    return false;
}

} // namespace tarn
