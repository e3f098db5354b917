// Starting programs on Windows: the argument vector survives the trip through one command line
// and the started program's own parser, and started programs are followed through their
// handles.

#include "platform/ProcessStart.h"

#include "platform/Executable.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/WideText.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace tarn {
namespace {

// The echo program is expected beside the test executable, and its path is worked out once.
const std::string& EchoProgram() {
    static const std::string program = FolderOf(RunningExecutablePath()) + "tarn_argv_echo.exe";
    return program;
}

// Polls every 10 ms, up to 3000 times or about 30 seconds, and reports whether the process ended.
bool WaitForEnd(int64_t pid) {
    for (int i = 0; i < 3000 && ProcessStillRunning(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !ProcessStillRunning(pid);
}

// Cuts at each NUL, so an empty argument comes back as an empty part. Every part the echo program
// writes ends with a NUL, so no extra part appears at the end. For example, a, NUL, NUL, b, NUL
// gives a, an empty part and b.
std::vector<std::string> SplitAtNul(const std::string& bytes) {
    std::vector<std::string> parts;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\0', start);
        parts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The first argument is the output path, whose name has non-ASCII text and a blank. The rest cover
// empty strings, quotes, backslash runs before quotes and at the end, tabs and shell characters.
// Each must come back byte for byte after the command line is built and the program's parser
// splits it again.
TEST(ProcessStartWin, ArgumentsComeBackWholeThroughTheSystemsParser) {
    test::TTempFolder folder;
    const std::string output = Utf8FromWide((folder.Path() / L"参数 out.bin").wstring());
    const std::vector<std::string> arguments = {
        "plain",          "",          "a b",        "say \"hi\"", "\"",
        "C:\\My Games\\", "a\\\"b",    "a\\\\\"b c", "a\\\\b c",   "\\\\server\\share",
        "游戏 目录",      "tab\there", "&|<>^%",     "trail\\",    "x"};
    std::vector<std::string> all = {output};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const TStartedProcess started = StartProcess({EchoProgram(), all, {}});
    ASSERT_GT(started.Pid, 0) << started.Error;
    ASSERT_TRUE(WaitForEnd(started.Pid));
    // A missing output file becomes (none), which cannot equal the expected list.
    EXPECT_EQ(SplitAtNul(ReadWholeFile(output).value_or("(none)")), arguments);
}

// ProcessStillRunning also answers false for pid 0 and a negative pid.
TEST(ProcessStartWin, AMissingProgramGivesTheSystemsError) {
    test::TTempFolder folder;
    const TStartedProcess missing = StartProcess({(folder.Path() / "absent.exe").string(), {}, {}});
    EXPECT_EQ(missing.Pid, 0);
    EXPECT_NE(missing.Error, 0);
    EXPECT_FALSE(ProcessStillRunning(0));
    EXPECT_FALSE(ProcessStillRunning(-5));
}

TEST(ProcessStartWin, AFailedChildIsReportedByTheReaper) {
    // Without the file argument the stand-in ends with status 2.
    const TStartedProcess started = StartProcess({EchoProgram(), {}, {}});
    ASSERT_GT(started.Pid, 0) << started.Error;
    std::atomic<bool> failed = false;
    // The callback is expected to run after the child ends with status 2, and the loop waits up to
    // about 30 seconds for it.
    ReapInBackground(started.Pid, [&failed] { failed = true; });
    for (int i = 0; i < 3000 && !failed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(ProcessStillRunning(started.Pid));
}

// Also checks that FindOnPath finds cmd and gives empty text for an unknown name, and that a
// 64-bit system is reported.
TEST(ProcessStartWin, ThisProcessIsRunningAndFoundOnPath) {
    EXPECT_TRUE(ProcessStillRunning(CurrentProcessId()));
    EXPECT_FALSE(FindOnPath("cmd").empty());
    EXPECT_TRUE(FindOnPath("tarn-no-such-program").empty());
    EXPECT_TRUE(Is64BitSystem());
}

} // namespace
} // namespace tarn
