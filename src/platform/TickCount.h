#pragma once

#include <cstdint>

namespace tarn {

// Milliseconds of a monotonic clock; only differences between two readings mean anything.
uint64_t TickCountMs();

} // namespace tarn
