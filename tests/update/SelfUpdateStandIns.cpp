#include "SelfUpdateStandIns.h"

#include "support/TestSupport.h"

namespace tarn::test {

TLauncherStandIns LauncherStandIns() {
    TLauncherStandIns standIns;
    standIns.FileName = "tarnwick";
    standIns.RunningProgram = "/bin/sleep";
    standIns.Running = ReadFile(standIns.RunningProgram);
    standIns.New = "#!/bin/sh\necho started > \"${0%/*}/marker\"\n";
    return standIns;
}

} // namespace tarn::test
