/*
 * Milliseconds from GetTickCount64, which counts since system start.
 */
#include "platform/TickCount.h"

#include <windows.h>

namespace tarn {

uint64_t TickCountMs() {
    return GetTickCount64();
}

} // namespace tarn
