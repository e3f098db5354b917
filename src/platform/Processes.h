#pragma once

#include <cstdint>

namespace tarn {

// Whether the process still runs. A child of this process that has ended is reaped here, so
// polling a started client is also what collects it; other processes are only probed.
bool ProcessStillRunning(int64_t pid);

// Collects the exit status of a started child that nobody waits for (a browser opener, a tool),
// so that it does not linger as a zombie for the launcher's lifetime.
void ReapInBackground(int64_t pid);

} // namespace tarn
