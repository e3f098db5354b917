/*
 * Turns caller text into log lines and appends them to one log file per process. LogText and
 * LogFormat pass each line through LogLineText, which escapes control and line-breaking characters
 * and cuts the line at kMaxLogLineBytes. They then hand it to the TLogFile that ProcessLog creates
 * on first use. If the private folder is empty, ProcessLog yields null and every later line is
 * dropped. LogFormat measures the formatted length first, then formats into a buffer of exactly
 * that size.
 */
#include "log/LogText.h"

#include "log/LogFile.h"
#include "platform/UserFolders.h"
#include "text/Hex.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tarn {
namespace {

constexpr uint64_t kLogRotateBytes = 512 * 1024;

TLogFile* ProcessLog() {
    // The lambda runs once, and the language makes that first run thread-safe. The log is never
    // deleted, so it stays usable during shutdown.
    static TLogFile* log = [] {
        std::string folder = UserPrivateFolder();
        return folder.empty() ? nullptr : new TLogFile(folder + "tarnwick.log", kLogRotateBytes);
    }();
    return log;
}

// Emits one hex digit per four bits, from the highest shift down to zero. With 'u' and 4 digits
// the shifts are 12, 8, 4 and 0.
std::string HexEscape(char kind, unsigned code, int digits) {
    std::string escape = {'\\', kind};
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        escape += HexDigit(code >> shift);
    return escape;
}

// The escape for the character at `at` when it must not reach the log as itself, and its length
// in bytes; empty for every other character.
std::string EscapeAt(std::string_view line, size_t at, size_t& length) {
    const auto byte = static_cast<unsigned char>(line[at]);
    const auto next = [&line, at](size_t i) {
        return at + i < line.size() ? static_cast<unsigned char>(line[at + i]) : 0u;
    };
    length = 1;
    if (byte == '\n')
        return "\\n";
    if (byte == '\r')
        return "\\r";
    if (byte == '\t')
        return "\\t";
    if (byte < 0x20 || byte == 0x7f)
        return HexEscape('x', byte, 2);
    // U+0080 to U+009F (NEL among them), U+2028 and U+2029 break lines in some viewers.
    if (byte == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f) {
        length = 2;
        return HexEscape('u', next(1), 4);
    }
    if (byte == 0xe2 && next(1) == 0x80 && (next(2) == 0xa8 || next(2) == 0xa9)) {
        length = 3;
        return HexEscape('u', 0x2000 + (next(2) - 0x80), 4);
    }
    return {};
}

} // namespace

std::string LogLineText(std::string_view line) {
    std::string out;
    out.reserve(std::min(line.size(), kMaxLogLineBytes) + 32);
    size_t at = 0;
    while (at < line.size()) {
        size_t length = 1;
        const std::string escape = EscapeAt(line, at, length);
        if (escape.empty()) {
            // A character is copied whole or not at all; only continuation bytes belong to it.
            const auto lead = static_cast<unsigned char>(line[at]);
            // A lead of 0xE4 wants 3 bytes. A stray continuation byte (0x80–0xBF) or an ASCII byte
            // wants 1, so it is copied alone.
            const size_t wanted = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
            while (length < wanted && at + length < line.size() &&
                   (static_cast<unsigned char>(line[at + length]) & 0xc0) == 0x80)
                ++length;
        }
        const size_t adds = escape.empty() ? length : escape.size();
        // Stops before a character or escape that would overflow the limit, so neither is ever
        // split.
        if (out.size() + adds > kMaxLogLineBytes)
            break;
        if (escape.empty())
            out.append(line.substr(at, length));
        else
            out.append(escape);
        at += length;
    }
    if (at < line.size())
        out += "…(" + std::to_string(line.size() - at) + " bytes more)";
    return out;
}

void LogText(std::string_view line) noexcept {
    try {
        if (TLogFile* log = ProcessLog())
            log->Write(LogLineText(line));
    } catch (...) {
    }
}

void LogFormat(const char* format, ...) noexcept {
    try {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        // The first call only measures. The second needs its own va_list copy because this one is
        // used up.
        int length = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (length >= 0) {
            std::vector<char> line(static_cast<size_t>(length) + 1);
            std::vsnprintf(line.data(), line.size(), format, again);
            LogText(std::string_view(line.data(), static_cast<size_t>(length)));
        }
        va_end(again);
    } catch (...) {
    }
}

} // namespace tarn
