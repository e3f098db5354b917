#pragma once

#include <string_view>

namespace tarn {

// Writes one line to stdout and flushes it, so that a script reading the pipe sees each event
// as it happens. Safe from any thread; lines never interleave.
void PrintOpsimLine(std::string_view line);

} // namespace tarn
