#include "platform/FileLock.h"

#include "platform/WideText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

namespace tarn {

TFileLock::TFileLock(const std::string& path) {
    // Shared opening, so that every holder can open the file and the lock decides; not
    // inherited by the programs the launcher starts.
    _wsopen_s(&FFd, WideFromUtf8(path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
              _SH_DENYNO, _S_IREAD | _S_IWRITE);
}

TFileLock::~TFileLock() {
    if (FFd >= 0)
        _close(FFd); // closing the handle releases the lock
}

bool TFileLock::TryLock() {
    if (!FLocked && FFd >= 0) {
        const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(FFd));
        OVERLAPPED at{};
        FLocked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                             &at) != 0;
    }
    return FLocked;
}

} // namespace tarn
