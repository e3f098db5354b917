#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// The most of one line that reaches the log; a longer line is cut there (at a character's
// start) and says how many bytes were left off.
inline constexpr size_t kMaxLogLineBytes = 4096;

// The diagnostic log: one finished line (UTF-8) per call, written to "tarnwick.log" in the
// player's private folder as LogLineText gives it. Safe from any thread; never fails and never
// throws. Callers mask secrets first (log/Mask.h).
void LogText(std::string_view line) noexcept;

// What the log writes for a line: control characters (line breaks above all, and the Unicode
// line and paragraph separators) written as escapes such as \n and \x1b, so that a text from
// outside can never start a line of its own, and the line cut to kMaxLogLineBytes with a marker
// "…(N bytes more)".
std::string LogLineText(std::string_view line);

// The standard library's printf on MinGW is its own C99 one (with %zu and %lld), not the
// system's, so the compiler checks formats by those rules there.
#if defined(__MINGW32__)
#define TARN_PRINTF_FORMAT gnu_printf
#else
#define TARN_PRINTF_FORMAT printf
#endif

// LogText with a printf-style line ("%s" takes UTF-8, "%d", "%.8x").
void LogFormat(const char* format, ...) noexcept __attribute__((format(TARN_PRINTF_FORMAT, 1, 2)));

} // namespace tarn
