#include "platform/SystemChecks.h"

namespace tarn {

bool ColourDepthCorrectionApplies() {
    return false;
}

bool FirewallExceptionApplies() {
    return false;
}

} // namespace tarn
