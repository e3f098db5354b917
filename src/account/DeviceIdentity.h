#pragma once

#include <string>

namespace tarn {

// The device identifier every account request carries: 32 lower-case hexadecimal digits of the
// MD5 over the adapter address, the disk serial and the processor text, concatenated. The same
// on every run on one machine. Empty when the machine data cannot be read at all.
std::string MakeDeviceId();

} // namespace tarn
