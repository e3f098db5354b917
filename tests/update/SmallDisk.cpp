/*
 * Mounts a size-limited tmpfs over a fresh temporary folder, grows or shrinks it by remounting,
 * and reports its free space. The destructor detaches the mount before the folder member is
 * destroyed, so the folder is emptied of the mount first.
 */
#include "SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace tarn::test {

TSmallDisk::TSmallDisk(int64_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    // On failure, errno's text is kept in FWhy for the test to report when it skips.
    FMounted = mount("tarn-test", FFolder.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                     options.c_str()) == 0;
    if (!FMounted)
        FWhy = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
}

TSmallDisk::~TSmallDisk() {
    // MNT_DETACH unmounts lazily, even while files on the disk are still open.
    if (FMounted)
        umount2(FFolder.Path().c_str(), MNT_DETACH);
}

bool TSmallDisk::Resize(int64_t bytes) const {
    const std::string options = "size=" + std::to_string(bytes);
    return mount(nullptr, FFolder.Path().c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV,
                 options.c_str()) == 0;
}

int64_t TSmallDisk::FreeBytes() const {
    struct statvfs info {};
    statvfs(FFolder.Path().c_str(), &info);
    // Free blocks for unprivileged users times the fragment size; a failed statvfs leaves the
    // zeroed struct and gives 0.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

} // namespace tarn::test
