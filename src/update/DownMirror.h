#pragma once

#include "update/DownLoads.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarn {

// Label colours of the download mirror (TColor values, 0x00BBGGRR).
inline constexpr uint32_t kColourYellow = 0x0000FFFF;
inline constexpr uint32_t kColourLime = 0x0000FF00;
inline constexpr uint32_t kColourRed = 0x000000FF;

// A bar's range and position.
struct TBarState {
    int64_t Max = 0;
    int64_t Position = 0;
};

// What the window shows after one tick of the mirror.
struct TMirrorFrame {
    std::optional<std::string> Text;      // the status label's text, when it changes
    std::optional<std::string> ShortText; // the same without speed and time left
    uint32_t Colour = kColourLime;
    std::optional<TBarState> CurBar;
    std::optional<TBarState> AllBar;
    bool FillBars = false; // both bars to their maximum (a maximum of 0 becomes 1 first)
    bool Closing = false;  // the pass is over: stop the timer, join the worker
};

// Turns the shared values into what the status label and the two bars show, every 30 ms. The
// download line carries the speed, measured over the last few seconds, and the time left.
class TDownMirror {
public:
    TMirrorFrame Tick(TDownShared& shared, int64_t nowMs);

private:
    // Samples the bytes the transfer has brought; a count that goes down starts a new sample.
    void Measure(int64_t received, int64_t nowMs);

    int64_t FSampleAt = -1;
    int64_t FSamplePosition = 0;
    double FBytesPerSecond = 0;
    const TDownLoadFile* FMeasured = nullptr;
    uint32_t FColour = kColourLime;
};

// "正在下载 name (x.xx MB/y.yy MB)" with, when known, " 1.23 MB/s 剩余 0:42".
std::string DownloadLine(const std::string& name, int64_t position, int64_t total,
                         double bytesPerSecond, bool withSpeed);

} // namespace tarn
