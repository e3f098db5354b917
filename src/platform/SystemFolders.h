#pragma once

#include <string>

namespace tarn {

// Whether folder (without a trailing delimiter) is a file-system root or one of the system's
// own folders, which a client folder must never be: the launcher writes and deletes in a client
// folder freely. POSIX systems: /, /bin, /boot, /dev, /etc, /lib*, /proc, /sbin, /sys, /usr and
// its program folders, /var. Windows: the root of any drive, the Windows folder, its System32
// and SysWOW64, the program folders, ProgramData and the folder of the user profiles, whatever
// their letter case.
bool IsSystemFolder(const std::string& folder);

// Whether two folders (without trailing delimiters) are written alike: byte for byte on POSIX
// systems; on Windows whatever the letter case and with '/' and '\\' as one.
bool IsSameFolder(const std::string& a, const std::string& b);

} // namespace tarn
