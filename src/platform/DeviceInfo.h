#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// Machine data that the account service receives with every request. Each reader gives an
// empty text (or zeros) when the system does not tell, never an error.

using TAdapterAddress = std::array<uint8_t, 6>;

// The link-layer addresses of the non-loopback interfaces, in the system's interface order.
std::vector<TAdapterAddress> AdapterAddresses();

// The first address whose first byte is not zero as "1C-1B-0D-AA-BB-CC"; zeros when none.
std::string FormatAdapterAddress(const std::vector<TAdapterAddress>& addresses);

// FormatAdapterAddress(AdapterAddresses()).
std::string GetAdapterAddress();

// The serial number of the first disk (block devices backed by hardware, by name), from sysfs
// or the udev database; at most 20 characters, trimmed. Empty when not readable.
std::string GetDiskSerial();

// CPUID function 1 on the first processor this process may run on, as
// "EAX-EBX-ECX-EDX" in upper-case hexadecimal (35 characters). Empty off x86.
std::string GetCpuIdText();

// The absolute value of CPUID function 1's ECX read as signed, in decimal (the most negative
// value written as itself). "0" off x86.
std::string GetEquipmentNum();
std::string EquipmentNumFromEcx(uint32_t ecx);

// The system's name from os-release: PRETTY_NAME, else NAME and VERSION, else "Linux".
std::string GetOSName();
// The same from an os-release file's text.
std::string OsNameFromRelease(const std::string& osRelease);

// The host name, at most 15 characters.
std::string GetDeviceName();

} // namespace tarn
