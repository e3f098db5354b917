#pragma once

#include <optional>
#include <string>

namespace tarn {

// What relocation needs to know about the machine's drives; the tests stand in for it.
struct IDriveInfo {
    virtual ~IDriveInfo();
    // The operating system's own folder, for example "C:\Windows\system32"; may be empty.
    virtual std::string SystemDirectory() const = 0;
    // Whether the root of the drive with this upper-case letter is a fixed drive.
    virtual bool IsFixedDrive(char letter) const = 0;
};

// A launcher started from the system drive moves itself to the first other fixed drive.
// Returns the folder to move to ("D:/tarnwick/"), or nullopt when the executable is not on
// the system drive or no other fixed drive exists.
std::optional<std::string> PlanDriveRelocation(const std::string& exePath,
                                               const IDriveInfo& drives);

// The batch script that waits for the old executable to go, deletes it and starts the copy.
// An executable inside the temporary folder is left for the system to clean up. Lines end in
// CR LF; the caller converts the text to the ANSI code page when writing it.
std::string BuildRelocationScript(const std::string& exePath, const std::string& tempFolder,
                                  const std::string& copyPath);

// Drive letters do not exist on POSIX systems, so there is nothing to move off.
bool DriveRelocationApplies();

// Moves a launcher started from the system drive: copies it to the planned folder and starts,
// hidden, the relocation script that deletes the old file and starts the copy. True when the
// script was started and the launcher must end now; false when nothing moved (not on the
// system drive, no other fixed drive, a failed copy) or, with the reason in why, when the
// script could not be written or started.
bool RelocateFromSystemDrive(const std::string& exePath, std::string* why = nullptr);

} // namespace tarn
