#pragma once

namespace tarn {

// The launcher from start to end inside a running QApplication; returns the exit code.
int RunLauncher();

} // namespace tarn
