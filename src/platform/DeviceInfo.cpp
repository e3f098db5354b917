/*
 * Collects machine data on POSIX systems by reading kernel and udev files and asking the processor
 * directly. Each getter falls back to an empty text, zeros or "0" when a source is missing, so
 * callers never see an error. CPUID is read only on x86 builds, where TARN_HAVE_CPUID is defined;
 * elsewhere the processor getters return their fallback. Text from devices passes through
 * TrimDeviceText, and OsNameFromRelease and EquipmentNumFromEcx do the formatting.
 */
#include "platform/DeviceInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <unistd.h>
#if defined(__linux__)
#include <linux/if_packet.h>
#endif
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define TARN_HAVE_CPUID 1
#endif

namespace tarn {
namespace {

// Reads at most the first 4096 bytes, enough for a sysfs attribute; a file that cannot be opened
// yields an empty string because gcount stays 0.
std::string ReadSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

// "E:ID_SERIAL_SHORT=…" of the udev database entry of a block device ("8:0").
std::string UdevSerial(const std::string& majorMinor) {
    std::ifstream in("/run/udev/data/b" + majorMinor);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("E:ID_SERIAL_SHORT="))
            return line.substr(18);
    return {};
}

#ifdef TARN_HAVE_CPUID
struct TCpuId {
    unsigned Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
};

// Function 1 on the lowest processor of this thread's set: EBX carries the processor's own
// number, so reading on whichever processor the thread happens to run would not be stable.
std::optional<TCpuId> CpuIdOnFirstProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Pins the thread to the lowest processor in its current affinity set; false when the set
    // cannot be read or changed, in which case CPUID runs on whatever processor the thread is on.
    const bool pinned = [&] {
        if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0)
            return false;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed))
                continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
        }
        return false;
    }();
    TCpuId id;
    const bool read = __get_cpuid(1, &id.Eax, &id.Ebx, &id.Ecx, &id.Edx) != 0;
    // The original set is restored only when the pin took effect, and before the read result is
    // checked, so a failed read still leaves the thread's affinity as it was.
    if (pinned)
        pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
    if (!read)
        return std::nullopt;
    return id;
}
#endif

} // namespace

std::vector<TAdapterAddress> AdapterAddresses() {
    std::vector<TAdapterAddress> addresses;
#if defined(__linux__)
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Only link-layer (AF_PACKET) entries carry hardware addresses; entries without an address
        // and the loopback interface are skipped.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // Links whose address is not six bytes long do not fit TAdapterAddress and are left out.
        if (link->sll_halen != 6)
            continue;
        TAdapterAddress address;
        std::copy_n(link->sll_addr, 6, address.begin());
        addresses.push_back(address);
    }
    freeifaddrs(list);
#endif
    return addresses;
}

std::string GetDiskSerial() {
    namespace fs = std::filesystem;
    std::vector<fs::path> disks;
    std::error_code error;
    // Entries without a device folder are skipped; a failing directory read leaves the list empty
    // and the result empty.
    for (const fs::directory_entry& entry : fs::directory_iterator("/sys/block", error))
        if (fs::exists(entry.path() / "device", error))
            disks.push_back(entry.path());
    if (disks.empty())
        return {};
    // Sorting by path makes the choice independent of directory order; for example nvme0n1 comes
    // before sda, and sda before sdb.
    std::sort(disks.begin(), disks.end());
    const fs::path& first = disks.front();
    // Three sources in turn: the device's serial attribute, a serial attribute on the block device
    // itself, then the udev record named by the major:minor text in dev, for example "8:0".
    std::string serial = TrimDeviceText(ReadSmallFile(first / "device" / "serial"));
    if (serial.empty())
        serial = TrimDeviceText(ReadSmallFile(first / "serial"));
    if (serial.empty())
        serial = TrimDeviceText(UdevSerial(TrimDeviceText(ReadSmallFile(first / "dev"))));
    // Cutting to 20 characters can leave blanks at the end, so the text is trimmed again.
    return TrimDeviceText(serial.substr(0, 20));
}

std::string GetCpuIdText() {
#ifdef TARN_HAVE_CPUID
    // Formats four 8-digit zero-padded hex words joined by dashes: 35 characters plus the
    // terminator fill the 36-byte buffer.
    if (const std::optional<TCpuId> id = CpuIdOnFirstProcessor()) {
        char text[36];
        std::snprintf(text, sizeof text, "%.8X-%.8X-%.8X-%.8X", id->Eax, id->Ebx, id->Ecx, id->Edx);
        return text;
    }
#endif
    return {};
}

std::string GetEquipmentNum() {
#ifdef TARN_HAVE_CPUID
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Unlike GetCpuIdText this read is not pinned to a processor; only ECX is used.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return EquipmentNumFromEcx(ecx);
#endif
    return "0";
}

std::string GetOSName() {
    // A missing or unreadable /etc/os-release gives an empty text, which triggers the second
    // location; if both are empty OsNameFromRelease answers "Linux".
    std::string release = ReadSmallFile("/etc/os-release");
    if (release.empty())
        release = ReadSmallFile("/usr/lib/os-release");
    return OsNameFromRelease(release);
}

std::string GetDeviceName() {
    char name[256] = {};
    // One byte less than the buffer is offered so the zeroed last byte still terminates a name
    // that gethostname truncated.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return std::string(name).substr(0, 15);
}

} // namespace tarn
