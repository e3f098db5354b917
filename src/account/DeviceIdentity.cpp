/*
 * Hashes concatenated machine data into the device id. Any exception while reading that data gives
 * an empty id.
 */
#include "account/DeviceIdentity.h"

#include "config/TextDigest.h"
#include "platform/DeviceInfo.h"

namespace tarn {

std::string MakeDeviceId() {
    try {
        return Md5Hex(GetAdapterAddress() + GetDiskSerial() + GetCpuIdText());
    } catch (...) {
        return {};
    }
}

} // namespace tarn
