/*
 * Collects the same machine data as the POSIX readers through Win32 calls: the IP Helper adapter
 * list, a storage property query on the first physical drive, the kernel's version record and the
 * computer name. CPUID is read with the thread briefly pinned to the process's lowest allowed
 * processor, and the result is formatted as on POSIX. THandle closes the drive handle on every
 * return path of GetDiskSerial. Failures give empty texts or "0" rather than errors.
 */
#include "platform/DeviceInfo.h"

#include "platform/WideText.h"

#include <windows.h>
#include <winsock2.h>

#include <algorithm>
#include <cpuid.h>
#include <cstdio>
#include <cstring>
#include <iphlpapi.h>
#include <memory>
#include <optional>
#include <vector>
#include <winioctl.h>
#include <ws2tcpip.h>

namespace tarn {
namespace {

struct TCpuId {
    unsigned Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
};

// Function 1 on the lowest processor this thread may run on: EBX carries the processor's own
// number, so reading on whichever processor the thread happens to run would not be stable.
std::optional<TCpuId> CpuIdOnFirstProcessor() {
    DWORD_PTR process = 0, system = 0;
    DWORD_PTR previous = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        previous = SetThreadAffinityMask(GetCurrentThread(), process & (~process + 1));
    TCpuId id;
    const bool read = __get_cpuid(1, &id.Eax, &id.Ebx, &id.Ecx, &id.Edx) != 0;
    if (previous != 0)
        SetThreadAffinityMask(GetCurrentThread(), previous);
    if (!read)
        return std::nullopt;
    return id;
}

// Owns a HANDLE and closes it on destruction; copying is deleted so no handle is closed twice.
class THandle {
public:
    explicit THandle(HANDLE handle) : FHandle(handle) {}
    ~THandle() {
        if (Valid())
            CloseHandle(FHandle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    // Both INVALID_HANDLE_VALUE and null count as no handle, since Win32 calls use either to
    // report failure.
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }
    HANDLE Get() const { return FHandle; }

private:
    HANDLE FHandle;
};

} // namespace

std::vector<TAdapterAddress> AdapterAddresses() {
    std::vector<TAdapterAddress> addresses;
    // The list grows between the size query and the read when an adapter appears; a few tries.
    ULONG size = 16 * 1024;
    std::unique_ptr<char[]> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // On ERROR_BUFFER_OVERFLOW the call writes the needed byte count into size, so each retry
    // allocates that much; after three overflows the function gives up with an empty list.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.reset(new char[size]);
        // Anycast, multicast and DNS server lists are skipped because only the physical address is
        // used, which keeps the buffer small.
        result = GetAdaptersAddresses(
            AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
    }
    if (result != NO_ERROR)
        return addresses;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get()); adapter;
         adapter = adapter->Next) {
        // Loopback and adapters whose physical address is not six bytes long are left out, as in
        // the POSIX reader.
        if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK || adapter->PhysicalAddressLength != 6)
            continue;
        TAdapterAddress address;
        std::copy_n(adapter->PhysicalAddress, 6, address.begin());
        addresses.push_back(address);
    }
    return addresses;
}

std::string GetDiskSerial() {
    // The storage query needs no administrator rights, unlike an identify request to the disk.
    THandle disk(CreateFileW(L"\\\\.\\PhysicalDrive0", 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr));
    if (!disk.Valid())
        return {};
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    std::vector<char> answer(4096);
    DWORD returned = 0;
    // The answer must at least cover the fixed descriptor before its offsets are read.
    if (!DeviceIoControl(disk.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                         answer.data(), static_cast<DWORD>(answer.size()), &returned, nullptr) ||
        returned < sizeof(STORAGE_DEVICE_DESCRIPTOR))
        return {};
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(answer.data());
    const DWORD at = descriptor->SerialNumberOffset;
    // Offset 0 means the device reports no serial; an offset at or past the returned bytes would
    // point outside the answer.
    if (at == 0 || at >= returned)
        return {};
    const char* serial = answer.data() + at;
    // strnlen is bounded by the bytes after the offset, so a serial without a terminator stops at
    // the end of the answer.
    const std::string text(serial, strnlen(serial, returned - at));
    // Trimmed before cutting so leading blanks do not use up the 20 characters, and again after
    // since the cut can end on a blank.
    return TrimDeviceText(TrimDeviceText(text).substr(0, 20));
}

std::string GetCpuIdText() {
    if (const std::optional<TCpuId> id = CpuIdOnFirstProcessor()) {
        char text[36];
        std::snprintf(text, sizeof text, "%.8X-%.8X-%.8X-%.8X", id->Eax, id->Ebx, id->Ecx, id->Edx);
        return text;
    }
    return {};
}

std::string GetEquipmentNum() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return EquipmentNumFromEcx(ecx);
    return "0";
}

std::string GetOSName() {
    // The kernel's own answer, which no compatibility manifest lowers; the documented query
    // when the kernel's is not there.
    OSVERSIONINFOEXW info{};
    // The size field tells both calls that the extended record is passed, so the product type is
    // filled in too.
    info.dwOSVersionInfoSize = sizeof info;
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    bool read = false;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        const auto rtlGetVersion = reinterpret_cast<TRtlGetVersion>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        // RtlGetVersion returns a status where 0 means success; it is looked up at run time, and
        // when it is absent or fails GetVersionExW is asked instead.
        read = rtlGetVersion && rtlGetVersion(&info) == 0;
    }
    if (!read)
        read = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != 0;
    TWindowsVersion version;
    // When neither call succeeds the defaults stay (NT family, version 0.0), which the name table
    // does not know, so the result is "Microsoft Windows" followed by two blanks.
    if (read) {
        version.PlatformId = info.dwPlatformId;
        version.Major = info.dwMajorVersion;
        version.Minor = info.dwMinorVersion;
        version.ProductType = info.wProductType;
        version.ServicePack = Utf8FromWide(info.szCSDVersion);
    }
    return OsNameFromWindowsVersion(version);
}

std::string GetDeviceName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // size goes in as the buffer's capacity and comes back as the name's length without the
    // terminator.
    if (!GetComputerNameW(name, &size))
        return {};
    // At most 15 characters are kept, as in the POSIX reader.
    return Utf8FromWide(std::wstring_view(name, std::min<DWORD>(size, 15)));
}

} // namespace tarn
