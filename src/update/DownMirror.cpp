/*
 * Builds each frame of the download window from the values a worker shares: the label text, its
 * colour and the two bars. For a transfer, Tick passes the job's received byte count to Measure,
 * which keeps a rate sampled about once a second and smoothed. DownloadLine turns that rate into
 * the speed and the time left. The last colour and the job being measured persist between ticks,
 * and measuring restarts whenever the current job pointer changes. Tick itself moves the done
 * state to the closing state, so closing is reported on the following tick.
 */
#include "update/DownMirror.h"

#include <algorithm>
#include <cstdio>

namespace tarn {
namespace {

constexpr double kMiB = 1048576.0;
constexpr int64_t kSampleMs = 1000;

// Output longer than 511 bytes is cut off by snprintf.
std::string Format(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// 3725 seconds gives "1:02:05" and 42 gives "0:42"; below an hour the minutes are not padded.
std::string TimeText(int64_t seconds) {
    if (seconds >= 3600)
        return Format("%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
    return Format("%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
}

} // namespace

std::string DownloadLine(const std::string& name, int64_t position, int64_t total,
                         double bytesPerSecond, bool withSpeed) {
    std::string line =
        Format("正在下载 %s (%.2f MB/%.2f MB)", name.c_str(), position / kMiB, total / kMiB);
    if (withSpeed && bytesPerSecond > 0) {
        line += Format(" %.2f MB/s", bytesPerSecond / kMiB);
        // Time left is the remaining bytes divided by the rate, truncated: 10 MiB left at 2 MiB/s
        // gives 5 s, shown as "0:05". Nothing is added once the position reaches the total.
        if (total > position)
            line += " 剩余 " + TimeText(static_cast<int64_t>((total - position) / bytesPerSecond));
    }
    return line;
}

void TDownMirror::Measure(int64_t received, int64_t nowMs) {
    // The first call for a job only sets the baseline, as does a count that dropped because a new
    // request restarted it.
    if (FSampleAt < 0 || received < FSamplePosition) {
        FSampleAt = nowMs;
        FSamplePosition = received;
        return;
    }
    const int64_t elapsed = nowMs - FSampleAt;
    if (elapsed < kSampleMs)
        return;
    // Example: 2 MiB in 1000 ms gives 2 MiB/s; a next second bringing 1 MiB gives 0.7 × 2 + 0.3 ×
    // 1 = 1.7 MiB/s.
    const double rate = static_cast<double>(received - FSamplePosition) * 1000.0 / elapsed;
    // A smoothed rate keeps the time left from jumping with every sample.
    FBytesPerSecond = FBytesPerSecond > 0 ? 0.7 * FBytesPerSecond + 0.3 * rate : rate;
    FSampleAt = nowMs;
    FSamplePosition = received;
}

TMirrorFrame TDownMirror::Tick(TDownShared& shared, int64_t nowMs) {
    TMirrorFrame frame;
    frame.Text = shared.GetStatusText();
    frame.Colour = FColour;
    const int state = shared.DownState;
    TDownLoadFile* job = shared.CurrentJob;
    const int64_t jobs = shared.JobCount;
    const int64_t index = shared.CurrentIndex;
    if (state == kDownJobs && job) {
        const int64_t position = job->FWork.Position;
        const int64_t total = job->FWork.Total;
        const bool unzipping = job->FDownLoadStep == TDownLoadStep::dUnZipFile;
        if (unzipping) {
            frame.Text = Format("正在解压缩 %s (%lld/%lld)", job->FFileName.c_str(),
                                static_cast<long long>(position), static_cast<long long>(total));
            frame.Colour = FColour = kColourLime;
        } else {
            // A new job pointer restarts the sampling, so one file's rate does not carry into the
            // next.
            if (job != FMeasured) {
                FMeasured = job;
                FSampleAt = -1;
                FBytesPerSecond = 0;
            }
            // Only what this transfer brings counts: a resumed start begins with the earlier
            // part of the file already on disk.
            Measure(job->FWork.Received, nowMs);
            frame.Text = DownloadLine(job->FFileName, position, total, FBytesPerSecond, true);
            frame.ShortText = DownloadLine(job->FFileName, position, total, 0, false);
            frame.Colour = FColour = kColourYellow;
        }
        frame.CurBar = TBarState{total, position};
        // While a file is being unzipped, it counts as finished in the overall bar.
        frame.AllBar = TBarState{jobs, index + (unzipping ? 1 : 0)};
    } else if (state == kDownFinish) {
        frame.AllBar = TBarState{0, index};
    } else if (state == kDownDone) {
        // Full bars say the client is complete; after a failed pass they stay where it stopped.
        frame.FillBars = !shared.PassFailed;
        // Writing the state back means FillBars goes out on this tick and Closing from the next
        // one.
        shared.DownState = kDownClosing;
    } else if (state == kDownClosing) {
        frame.Colour = FColour = shared.PassFailed ? kColourRed : kColourLime;
        frame.Closing = true;
    }
    return frame;
}

} // namespace tarn
