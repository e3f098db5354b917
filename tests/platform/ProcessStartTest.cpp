// Starting programs with an argument vector: arguments and folders with blanks, files the
// launcher keeps open, Windows programs without their runner.

#include "platform/ProcessStart.h"

#include "platform/Files.h"
#include "platform/Processes.h"
#include "support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Polls every 10 ms, 500 times at most, so it gives up after about five seconds without reporting
// which way it ended.
void WaitForEnd(int64_t pid) {
    for (int i = 0; i < 500 && ProcessStillRunning(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The script records its argument count, first argument and working folder, and lists its open
// descriptors. The argument holds blanks, a semicolon, a command substitution and quotes. It must
// arrive as one argument that no shell reads, in the given folder. A descriptor the launcher left
// open without close-on-exec must not reach the child.
TEST(ProcessStart, ArgumentsStayWholeAndLauncherFilesStayBehind) {
    test::TTempFolder folder;
    fs::create_directory(folder / "client folder");
    const std::string program = folder / "client folder/client.sh";
    test::WriteFile(program, "#!/bin/sh\n"
                             "printf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > out.txt\n"
                             "ls /proc/$$/fd > fds.txt\n");
    ASSERT_TRUE(MakeExecutable(program));
    const int kept = open(program.c_str(), O_RDONLY); // no close-on-exec
    ASSERT_GT(kept, 2);

    const std::string argument = "a b;$(touch hacked) 'c'";
    const TStartedProcess started = StartProcess({program, {argument}, folder / "client folder"});
    // Closed once StartProcess returns, so only what the child inherited can show up in fds.txt.
    close(kept);
    ASSERT_GT(started.Pid, 0) << started.Error;
    WaitForEnd(started.Pid);
    EXPECT_EQ(test::ReadFile(folder / "client folder/out.txt"),
              "1\n" + argument + "\n" + (folder / "client folder") + "\n");
    // The newlines on both sides make the search match whole numbers, so descriptor 3 is not found
    // inside 13.
    const std::string fds = "\n" + test::ReadFile(folder / "client folder/fds.txt");
    EXPECT_EQ(fds.find("\n" + std::to_string(kept) + "\n"), std::string::npos) << fds;
    EXPECT_FALSE(fs::exists(folder / "client folder/hacked"));
}

// The PE fixture counts as a Windows program and /bin/sh as native. With PATH holding only an
// empty folder, no runner is found: Pid stays 0 while Runner still names wine. A missing file
// gives Pid 0 and a nonzero error.
TEST(ProcessStart, WindowsProgramsNeedTheirRunner) {
    EXPECT_EQ(ProgramKindOf(test::FixturePath("pe/plain.exe")), TProgramKind::pkWindows);
    EXPECT_EQ(ProgramKindOf("/bin/sh"), TProgramKind::pkNative);

    test::TTempFolder folder;
    const char* saved = std::getenv("PATH");
    const std::string path = saved ? saved : "";
    // PATH is set back right after the call, before any expectation can stop the test.
    setenv("PATH", folder.Path().c_str(), 1);
    const TStartedProcess started = StartProcess({test::FixturePath("pe/plain.exe"), {}, {}});
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(started.Pid, 0);
    EXPECT_EQ(started.Runner, "wine");

    const TStartedProcess missing = StartProcess({folder / "absent", {}, {}});
    EXPECT_EQ(missing.Pid, 0);
    EXPECT_NE(missing.Error, 0);
}

// A launcher that replaced itself starts the new one only once it has ended itself, with the
// program's arguments kept whole.
TEST(ProcessStart, StartAfterExitWaitsForTheProcess) {
    test::TTempFolder folder;
    const std::string program = folder / "new launcher.sh";
    test::WriteFile(program, "#!/bin/sh\nprintf '%s' \"$1\" > started.txt\n");
    ASSERT_TRUE(MakeExecutable(program));
    // A sleeping process plays the old launcher, and its pid is what StartAfterExit waits on.
    const TStartedProcess old = StartProcess({"/bin/sleep", {"30"}, folder.Path().string()});
    ASSERT_GT(old.Pid, 0);

    const TStartedProcess started =
        StartAfterExit(old.Pid, {program, {"a b;$(touch hacked)"}, folder.Path().string()});
    ASSERT_GT(started.Pid, 0);
    // The old process is still alive for this half second, so the new program must not have run
    // yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(fs::exists(folder / "started.txt")) << "started while the old process ran";

    kill(static_cast<pid_t>(old.Pid), SIGTERM);
    WaitForEnd(old.Pid); // reaps it, as a launcher's parent does
    // Gives the started process up to about five seconds to end after the old one is gone.
    WaitForEnd(started.Pid);
    EXPECT_EQ(ReadWholeFile(folder / "started.txt").value_or("(not started)"),
              "a b;$(touch hacked)");
    EXPECT_FALSE(fs::exists(folder / "hacked"));
}

} // namespace
} // namespace tarn
