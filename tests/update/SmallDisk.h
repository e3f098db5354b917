#pragma once

// A real small filesystem for the tests of a full disk: a tmpfs of a few hundred kilobytes
// mounted on a fresh folder for the test's lifetime. Mounting needs the right to mount; where
// that is missing, Mounted() is false and the test skips with Why().

#include "support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace tarn::test {

class TSmallDisk {
public:
    explicit TSmallDisk(int64_t bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        FMounted = mount("tarn-test", FFolder.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                         options.c_str()) == 0;
        if (!FMounted)
            FWhy = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
    }
    ~TSmallDisk() {
        if (FMounted)
            umount2(FFolder.Path().c_str(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& Why() const { return FWhy; }
    std::string Path() const { return FFolder.Path().string(); }
    std::string operator/(std::string_view name) const { return FFolder / name; }

    // Grows (or shrinks) the filesystem, keeping its files: room made after a full disk.
    bool Resize(int64_t bytes) const {
        const std::string options = "size=" + std::to_string(bytes);
        return mount(nullptr, FFolder.Path().c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV,
                     options.c_str()) == 0;
    }

    int64_t FreeBytes() const {
        struct statvfs info {};
        statvfs(FFolder.Path().c_str(), &info);
        return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
    }

    // Writes a file of that name that leaves about `leave` bytes free, as another program
    // filling the disk would.
    void FillLeaving(const std::string& name, int64_t leave) const {
        std::ofstream out(FFolder / name, std::ios::binary);
        const std::string block(4096, 'f');
        for (int64_t left = FreeBytes() - leave; left > 0 && out; left -= 4096)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

private:
    TTempFolder FFolder;
    bool FMounted = false;
    std::string FWhy;
};

} // namespace tarn::test
