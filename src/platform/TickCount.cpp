/*
 * POSIX reading of the steady clock, truncated to whole milliseconds since its epoch.
 */
#include "platform/TickCount.h"

#include <chrono>

namespace tarn {

uint64_t TickCountMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace tarn
