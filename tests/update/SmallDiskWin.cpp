/*
 * Windows mounts nothing here: Mounted() stays false, Resize fails and FreeBytes reports 0.
 */
#include "SmallDisk.h"

namespace tarn::test {

TSmallDisk::TSmallDisk(int64_t) : FWhy("Windows mounts no small filesystem for a test") {}

TSmallDisk::~TSmallDisk() = default;

bool TSmallDisk::Resize(int64_t) const {
    return false;
}

int64_t TSmallDisk::FreeBytes() const {
    return 0;
}

} // namespace tarn::test
