#include "SelfUpdateStandIns.h"

#include "platform/Executable.h"
#include "support/TestSupport.h"

namespace tarn::test {

// One program, built beside the tests, plays both parts; the new launcher carries a few bytes
// more after its image, which the loader ignores, so that the two differ in their MD5.
TLauncherStandIns LauncherStandIns() {
    TLauncherStandIns standIns;
    standIns.FileName = "tarnwick.exe";
    standIns.RunningProgram = FolderOf(RunningExecutablePath()) + "tarn_standin_launcher.exe";
    standIns.Running = ReadFile(standIns.RunningProgram);
    standIns.New = standIns.Running + "the new launcher";
    standIns.ReplacedOnceEnded = true;
    return standIns;
}

} // namespace tarn::test
