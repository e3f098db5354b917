#include "SelfUpdateStandIns.h"

#include "support/TestSupport.h"

namespace tarn::test {

TLauncherStandIns LauncherStandIns() {
    TLauncherStandIns standIns;
    standIns.FileName = "tarnwick";
    standIns.Running = ReadFile("/bin/sleep");
    standIns.New = "#!/bin/sh\necho started > \"${0%/*}/marker\"\n";
    return standIns;
}

} // namespace tarn::test
