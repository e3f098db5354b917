#pragma once

#include <cstdint>
#include <functional>

namespace tarn {

// Whether the process still runs. A child of this process that has ended is reaped here, so
// polling a started client is also what collects it; other processes are only probed.
bool ProcessStillRunning(int64_t pid);

// Collects the exit status of a started child that nobody waits for (a browser opener, a tool),
// so that it does not linger as a zombie for the launcher's lifetime. onFailure, when given,
// runs on the collecting thread if the child ends with a non-zero status or by a signal.
void ReapInBackground(int64_t pid, std::function<void()> onFailure = {});

} // namespace tarn
