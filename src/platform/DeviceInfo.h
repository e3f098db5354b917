#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// Machine data that the account service receives with every request. Each reader gives an
// empty text (or zeros) when the system does not tell, never an error.

using TAdapterAddress = std::array<uint8_t, 6>;

// The link-layer addresses (six bytes long) of the non-loopback interfaces, in the system's
// interface order.
std::vector<TAdapterAddress> AdapterAddresses();

// The first address whose first byte is not zero as "1C-1B-0D-AA-BB-CC"; zeros when none.
std::string FormatAdapterAddress(const std::vector<TAdapterAddress>& addresses);

// FormatAdapterAddress(AdapterAddresses()).
std::string GetAdapterAddress();

// The serial number of the first disk, at most 20 characters, trimmed; empty when not
// readable. POSIX systems: the first block device backed by hardware (by name), from sysfs or
// the udev database. Windows: the storage query of physical drive 0.
std::string GetDiskSerial();

// CPUID function 1 on the first processor this process may run on, as
// "EAX-EBX-ECX-EDX" in upper-case hexadecimal (35 characters). Empty off x86.
std::string GetCpuIdText();

// The absolute value of CPUID function 1's ECX read as signed, in decimal (the most negative
// value written as itself). "0" off x86.
std::string GetEquipmentNum();
std::string EquipmentNumFromEcx(uint32_t ecx);

// The system's name. POSIX systems: from os-release, PRETTY_NAME, else NAME and VERSION, else
// "Linux".
std::string GetOSName();
// The same from an os-release file's text.
std::string OsNameFromRelease(const std::string& osRelease);

// What a Windows system says of its version.
struct TWindowsVersion {
    unsigned PlatformId = 2; // 0 Win32s, 1 the 9x family, 2 the NT family
    unsigned Major = 0;
    unsigned Minor = 0;
    unsigned ProductType = 1; // 1 workstation; servers and domain controllers otherwise
    std::string ServicePack;
};

// "Microsoft Windows " + the version's name ("7", "Server 2012", ...) + " " + the service
// pack text trimmed; the name is empty for a version the table does not know. On Windows,
// GetOSName() is this of the running system.
std::string OsNameFromWindowsVersion(const TWindowsVersion& version);

// The host name, at most 15 characters.
std::string GetDeviceName();

// A text the system or a device reports, without the blanks and control characters around it.
std::string TrimDeviceText(std::string text);

} // namespace tarn
