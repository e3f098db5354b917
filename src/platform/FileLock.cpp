/*
 * Holds an exclusive, non-blocking flock on a file opened once per object; closing the descriptor
 * releases it, and O_CLOEXEC keeps started programs from inheriting it.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarn {

TFileLock::TFileLock(const std::string& path)
    : FFd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {}

TFileLock::~TFileLock() {
    if (FFd >= 0)
        close(FFd);
}

bool TFileLock::TryLock() {
    if (!FLocked && FFd >= 0)
        FLocked = flock(FFd, LOCK_EX | LOCK_NB) == 0;
    return FLocked;
}

} // namespace tarn
