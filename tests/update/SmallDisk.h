#pragma once

// A real small filesystem for the tests of a full disk: a tmpfs of a few hundred kilobytes
// mounted on a fresh folder for the test's lifetime. Mounting needs the right to mount (and a
// system that has tmpfs); where that is missing, Mounted() is false and the test skips with
// Why().

#include "support/TestSupport.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace tarn::test {

class TSmallDisk {
public:
    explicit TSmallDisk(int64_t bytes);
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& Why() const { return FWhy; }
    std::string Path() const { return Utf8Text(FFolder.Path()); }
    std::string operator/(std::string_view name) const { return FFolder / name; }

    // Grows (or shrinks) the filesystem, keeping its files: room made after a full disk.
    bool Resize(int64_t bytes) const;

    int64_t FreeBytes() const;

    // Writes a file of that name that leaves about `leave` bytes free, as another program
    // filling the disk would.
    void FillLeaving(const std::string& name, int64_t leave) const {
        std::ofstream out(Utf8Path(FFolder / name), std::ios::binary);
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
