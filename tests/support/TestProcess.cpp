/*
 * Starts a program with posix_spawn, with its stdout and stderr both duplicated onto one pipe
 * whose read end becomes FOut. The pid and the last exit code live in TState. Wait, Stop, Kill and
 * Running reap through waitpid and then set Pid to -1, so later calls return the stored code
 * without waiting again.
 */
#include "support/TestProcess.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarn::test {

struct TChildProcess::TState {
    pid_t Pid = -1;
    int ExitCode = -1;
};

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& args)
    : FState(std::make_unique<TState>()) {
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    // The child drops the read end; the parent closes the write end below, so reads reach end of
    // file once the child exits.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&FState->Pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FOut = fdopen(out[0], "r");
    // The read end is closed once, through the stream if fdopen made one.
    if (spawned != 0 || !FOut) {
        if (FOut)
            fclose(FOut);
        else
            close(out[0]);
        FOut = nullptr;
        FState->Pid = -1;
        throw std::runtime_error("cannot start " + program);
    }
}

TChildProcess::~TChildProcess() {
    Kill();
    if (FOut)
        fclose(FOut);
}

int TChildProcess::Wait() {
    if (FState->Pid > 0) {
        int status = 0;
        waitpid(FState->Pid, &status, 0);
        // A child ended by a signal reports -1.
        FState->ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        FState->Pid = -1;
    }
    return FState->ExitCode;
}

int TChildProcess::Stop() {
    if (FState->Pid > 0)
        kill(FState->Pid, SIGTERM);
    return Wait();
}

void TChildProcess::Kill() {
    if (FState->Pid > 0)
        kill(FState->Pid, SIGKILL);
    Wait();
}

bool TChildProcess::Running() {
    if (FState->Pid <= 0)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (waitpid(FState->Pid, &status, WNOHANG) == 0)
        return true;
    FState->ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FState->Pid = -1;
    return false;
}

} // namespace tarn::test
