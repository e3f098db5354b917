#pragma once

#include <string_view>

namespace tarn {

// The diagnostic log: one finished line (UTF-8) per call, written to "tarnwick.log" in the
// player's private folder. Safe from any thread; never fails and never throws. Callers mask
// secrets first (log/Mask.h).
void LogText(std::string_view line) noexcept;

// LogText with a printf-style line ("%s" takes UTF-8, "%d", "%.8x").
void LogFormat(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

} // namespace tarn
