/*
 * Turns raw system answers into the texts sent with requests, independent of the platform. Windows
 * version numbers go through a table keyed by major and normalised minor, os-release text is
 * parsed for its name keys, and CPUID's ECX and adapter addresses become fixed text forms.
 * TrimDeviceText is the common cleanup for anything a device or the system reports.
 */
#include "platform/DeviceInfo.h"

#include <cstdio>
#include <sstream>

namespace tarn {
namespace {

// The system compares versions as decimal numbers, so minor 10 is the same as minor 1 (4.10 and
// 4.1 are both the 98 release).
unsigned DecimalMinor(unsigned minor) {
    // Strips trailing decimal zeros: 10 becomes 1, 90 becomes 9, 51 stays 51, and 0 stays 0.
    while (minor != 0 && minor % 10 == 0)
        minor /= 10;
    return minor;
}

std::string WindowsVersionName(const TWindowsVersion& version) {
    constexpr unsigned kWin32s = 0, kWindows9x = 1, kWindowsNt = 2;
    const unsigned major = version.Major, minor = DecimalMinor(version.Minor);
    // Both sides are normalised, so a table entry of 4.10 matches a reported minor of 1 or 10.
    const auto is = [&](unsigned wantedMajor, unsigned wantedMinor) {
        return major == wantedMajor && minor == DecimalMinor(wantedMinor);
    };
    if (version.PlatformId == kWin32s)
        return "32";
    if (version.PlatformId == kWindows9x) {
        if (is(4, 0))
            return "95";
        if (is(4, 10))
            return "98";
        if (is(4, 90))
            return "Me";
        // Unknown 9x releases still get the family name rather than an empty one.
        return "9x";
    }
    if (version.PlatformId != kWindowsNt)
        return {};
    // Product type 1 picks the workstation column; any other value picks the server column, for
    // example 6.1 with type 3 gives "Server 2008 R2".
    const bool workstation = version.ProductType == 1;
    static const struct {
        unsigned Major, Minor;
        const char* Workstation;
        const char* Server;
    } kNt[] = {{3, 51, "NT 3.51", "NT 3.51"},   {4, 0, "NT 4.0", "NT 4.0"},
               {5, 0, "2000", "2000"},          {5, 1, "XP", "XP"},
               {5, 2, "2003", "2003"},          {6, 0, "Vista", "Server 2008"},
               {6, 1, "7", "Server 2008 R2"},   {6, 2, "8", "Server 2012"},
               {6, 3, "8.1", "Server 2012 R2"}, {10, 0, "10", "Server 2016"}};
    for (const auto& entry : kNt)
        if (is(entry.Major, entry.Minor))
            return workstation ? entry.Workstation : entry.Server;
    // An NT version missing from the table, such as 5.3, gives an empty name.
    return {};
}

} // namespace

std::string TrimDeviceText(std::string text) {
    // Every byte up to the space (controls and NUL included) and DEL counts as blank; bytes of
    // 0x80 and above are kept, so multi-byte UTF-8 text survives. All-blank input gives an empty
    // string.
    const auto blank = [](unsigned char c) { return c <= ' ' || c == 0x7F; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && blank(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

std::string FormatAdapterAddress(const std::vector<TAdapterAddress>& addresses) {
    TAdapterAddress chosen{};
    // An address starting with a zero byte is passed over even if its other bytes are set; with no
    // match the result is "00-00-00-00-00-00".
    for (const TAdapterAddress& address : addresses)
        if (address[0] != 0) {
            chosen = address;
            break;
        }
    // 17 characters and the terminator fill 18 bytes.
    char text[18];
    std::snprintf(text, sizeof text, "%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", chosen[0], chosen[1],
                  chosen[2], chosen[3], chosen[4], chosen[5]);
    return text;
}

std::string GetAdapterAddress() {
    return FormatAdapterAddress(AdapterAddresses());
}

std::string EquipmentNumFromEcx(uint32_t ecx) {
    // Widening to 64 bits lets -value be computed without overflow; for example ECX 0xFFFFFFFE
    // reads as -2 and gives "2", while 0x80000000 gives "-2147483648".
    const int64_t value = static_cast<int32_t>(ecx);
    // The most negative value has no positive counterpart in 32 bits and stays as it is.
    return std::to_string(value == INT32_MIN ? value : (value < 0 ? -value : value));
}

std::string OsNameFromRelease(const std::string& osRelease) {
    std::string pretty, name, version;
    std::istringstream lines(osRelease);
    for (std::string line; std::getline(lines, line);) {
        // Split at the first '=', so values may contain '='; lines without one are ignored, and a
        // later line for the same key overrides an earlier one.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value = TrimDeviceText(line.substr(equals + 1));
        // One pair of matching single or double quotes is removed; a lone quote or a mismatched
        // pair stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        const std::string key = line.substr(0, equals);
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    // For example NAME=Foo and VERSION="2" without PRETTY_NAME give "Foo 2".
    if (!name.empty())
        return version.empty() ? name : name + " " + version;
    return "Linux";
}

std::string OsNameFromWindowsVersion(const TWindowsVersion& version) {
    // The account service has always received the blank before the service pack, also when
    // there is none.
    return "Microsoft Windows " + WindowsVersionName(version) + " " +
           TrimDeviceText(version.ServicePack);
}

} // namespace tarn
