#pragma once

#include <string>

namespace tarn {

// An advisory lock on a file that programs sharing a folder agree on. The system drops it when
// the holder ends in any way, so a launcher that was killed never leaves it held.
class TFileLock {
public:
    // Opens (creates) the lock file; the lock itself is taken with TryLock.
    explicit TFileLock(const std::string& path);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // False when the file could not be opened (a folder that cannot be written).
    bool Opened() const { return FFd >= 0; }
    // Takes the lock when no other holder has it; true while this object holds it.
    bool TryLock();

private:
    int FFd = -1;
    bool FLocked = false;
};

} // namespace tarn
