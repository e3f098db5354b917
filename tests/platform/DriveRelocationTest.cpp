/*
 * Tests planning where the launcher should move to and the batch script that carries out the move.
 * A fake IDriveInfo supplies the system folder and the set of fixed drive letters, so
 * PlanDriveRelocation runs without real drives. BuildRelocationScript only builds text and is
 * compared directly.
 */
#include "platform/DriveRelocation.h"

#include <gtest/gtest.h>
#include <set>

namespace tarn {
namespace {

// Answers from fixed data only: a drive is fixed exactly when its letter was listed.
class TFakeDrives : public IDriveInfo {
public:
    TFakeDrives(std::string systemDirectory, std::set<char> fixed)
        : FSystemDirectory(std::move(systemDirectory)), FFixed(std::move(fixed)) {}
    std::string SystemDirectory() const override { return FSystemDirectory; }
    bool IsFixedDrive(char letter) const override { return FFixed.count(letter) != 0; }

private:
    std::string FSystemDirectory;
    std::set<char> FFixed;
};

// A target is planned only when the executable is on the system drive, with letters compared
// without case. The target is the lowest fixed letter from C to Z other than that drive, written
// as a forward-slash folder. With no system folder, C counts as the system drive, so C with C and
// Z fixed goes to Z. UNC, relative and empty paths stay.
TEST(DriveRelocation, MovesOnlyFromTheSystemDriveToTheFirstOtherFixedDrive) {
    const std::optional<std::string> stay;
    const struct {
        const char* Exe;
        const char* SystemDirectory;
        std::set<char> Fixed;
        std::optional<std::string> Target;
    } cases[] = {
        {"C:\\Games\\launcher.exe", "C:\\Windows\\system32", {'C'}, stay},
        {"C:\\Games\\launcher.exe", "C:\\Windows\\system32", {'C', 'D'}, "D:/tarnwick/"},
        {"c:\\games\\launcher.exe", "C:\\Windows\\system32", {'C', 'D'}, "D:/tarnwick/"},
        {"C:\\Games\\launcher.exe", "c:\\windows\\system32", {'C', 'F', 'E'}, "E:/tarnwick/"},
        {"D:\\Games\\launcher.exe", "C:\\Windows\\system32", {'C', 'D', 'E'}, stay},
        {"C:\\Games\\launcher.exe", "", {'C', 'Z'}, "Z:/tarnwick/"},
        {"D:\\Games\\launcher.exe", "", {'C', 'D'}, stay},
        {"D:\\launcher.exe", "D:\\Windows\\system32", {'C', 'D'}, "C:/tarnwick/"},
        {"D:\\launcher.exe", "D:\\Windows\\system32", {'D'}, stay},
        {"C:\\launcher.exe", "C:\\Windows", {'A', 'B', 'C'}, stay}, // only C..Z count
        {"\\\\server\\share\\launcher.exe", "C:\\Windows", {'C', 'D'}, stay},
        {"launcher.exe", "C:\\Windows", {'C', 'D'}, stay},
        {"", "", {'C', 'D'}, stay},
    };
    for (const auto& c : cases) {
        TFakeDrives drives(c.SystemDirectory, c.Fixed);
        EXPECT_EQ(PlanDriveRelocation(c.Exe, drives), c.Target)
            << c.Exe << " with system folder " << c.SystemDirectory;
    }
}

// Normally the script loops, deleting the old executable until it is gone, and then starts the
// copy, with each line ending in CR LF. When the old path starts with the temporary folder as
// written, the delete loop is left out and only the start line remains.
TEST(DriveRelocation, ScriptDeletesTheOldFileUnlessItLiesInTheTemporaryFolder) {
    const std::string copy = "D:/tarnwick/launcher.exe";
    EXPECT_EQ(BuildRelocationScript("C:\\Games\\launcher.exe",
                                    "C:\\Users\\p\\AppData\\Local\\Temp\\", copy),
              ":DelMySelf\r\n"
              "del \"C:\\Games\\launcher.exe\"\r\n"
              "if exist \"C:\\Games\\launcher.exe\" goto DelMySelf\r\n"
              "\"D:/tarnwick/launcher.exe\"\r\n");
    EXPECT_EQ(BuildRelocationScript("C:\\Users\\p\\AppData\\Local\\Temp\\rar1\\launcher.exe",
                                    "C:\\Users\\p\\AppData\\Local\\Temp\\", copy),
              "\"D:/tarnwick/launcher.exe\"\r\n");
    // The containment test is exact text, as the system reports both paths the same way.
    EXPECT_NE(
        BuildRelocationScript("C:\\users\\p\\temp\\launcher.exe", "C:\\Users\\p\\Temp\\", copy)
            .find(":DelMySelf\r\n"),
        std::string::npos);
    // An empty temporary folder never counts as containing the old file, so the script still opens
    // with the delete loop.
    EXPECT_EQ(BuildRelocationScript("C:\\launcher.exe", "", copy).rfind(":DelMySelf\r\n", 0), 0u);
}

} // namespace
} // namespace tarn
