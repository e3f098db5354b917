/*
 * Checks ProcessStillRunning against real children started with posix_spawn and against ids that
 * belong to no child. The helpers leave an ended child unreaped with waitid and WNOWAIT, so each
 * test can see whether ProcessStillRunning itself reaps it. IsStillOurChild then asks waitpid with
 * WNOHANG, which fails once no child with that id is left. The table test feeds ids naming process
 * groups, every process, or values out of range or wrapping, and all of these must come back as
 * not running.
 */
#include "platform/Processes.h"

#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarn {
namespace {

// argv points into the strings owned by arguments, so arguments is taken by value and lives
// through the spawn; argv[0] is both the program path and its first argument, and a spawn failure
// gives -1, which the tests' ASSERT_GT catches.
pid_t Spawn(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Blocks until the child has ended but leaves it unreaped, as a started client that ended
// between two polls.
void WaitUntilEndedNotReaped(pid_t pid) {
    siginfo_t info{};
    // Only EINTR retries the wait; WNOWAIT leaves the child a zombie, so its end can be seen
    // without consuming it.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
}

bool IsStillOurChild(pid_t pid) {
    int status = 0;
    // Both 0 (still running) and the pid (reaped just now) count as still ours; only -1 says no
    // child with this id is left.
    return waitpid(pid, &status, WNOHANG) >= 0;
}

TEST(Processes, ARunningChildIsReportedUntilItEndsAndIsThenReaped) {
    pid_t child = Spawn({"/bin/sleep", "1000"});
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ProcessStillRunning(child));
    EXPECT_TRUE(ProcessStillRunning(child)); // asking does not disturb it

    kill(child, SIGKILL);
    WaitUntilEndedNotReaped(child);
    EXPECT_FALSE(ProcessStillRunning(child));
    EXPECT_FALSE(IsStillOurChild(child)) << "the ended child was left as a zombie";
    EXPECT_FALSE(ProcessStillRunning(child)); // asking again, now about a stranger's id
}

TEST(Processes, AChildThatExitedOnItsOwnIsNotRunning) {
    pid_t child = Spawn({"/bin/true"});
    ASSERT_GT(child, 0);
    WaitUntilEndedNotReaped(child);
    EXPECT_FALSE(ProcessStillRunning(child));
    EXPECT_FALSE(IsStillOurChild(child));
}

TEST(Processes, OtherProcessesAreProbedAndOddIdsRefused) {
    const int64_t self = getpid();
    const struct {
        int64_t Pid;
        bool Running;
        const char* Why;
    } cases[] = {
        {self, true, "this process, not a child of itself"},
        {getppid(), true, "the parent"},
        {1, true, "init, which refuses signals from us"},
        {0, false, "would name our process group"},
        {-1, false, "would name every process"},
        {-self, false, "would name a process group"},
        {INT32_MAX, false, "above any pid_max"},
        {(int64_t{1} << 32) + self, false, "would wrap to this process"},
    };
    // The wrapping case expects false although its low 32 bits equal getpid(), so the whole 64-bit
    // value is what is judged.
    for (const auto& c : cases)
        EXPECT_EQ(ProcessStillRunning(c.Pid), c.Running) << c.Pid << ": " << c.Why;
}

} // namespace
} // namespace tarn
