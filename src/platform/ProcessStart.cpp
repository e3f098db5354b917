/*
 * Starts programs on POSIX systems through posix_spawn with an explicit argument vector.
 * FindOnPath resolves a bare name against PATH. StartProcess builds the vector, prefixing the
 * Windows runner for PE files, then sets up descriptor closing, the working folder and the signal
 * state, and spawns. StartAfterExit reuses StartProcess to run /bin/sh with a polling script that
 * waits for an old process and then execs the new program. Is64BitSystem reads the machine name
 * from uname.
 */
#include "platform/ProcessStart.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <unistd.h>

extern char** environ;

namespace tarn {
namespace {

constexpr char kWindowsRunner[] = "wine";

// Files the launcher opened without close-on-exec (a library's descriptor, a socket) must not
// reach the client.
void CloseLauncherFilesInChild(posix_spawn_file_actions_t& actions) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Closes every descriptor above standard error in the child only; older C libraries instead
    // mark each open one, up to the open-file limit, close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#else
    (void)actions;
    for (int fd = STDERR_FILENO + 1, last = static_cast<int>(sysconf(_SC_OPEN_MAX)); fd < last;
         ++fd)
        if (int flags = fcntl(fd, F_GETFD); flags >= 0 && !(flags & FD_CLOEXEC))
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
#endif
}

} // namespace

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The <= lets the part after the last ':' be tried, and an empty part means the current
    // folder: "/a::/b" tries /a, then ., then /b.
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

TStartedProcess StartProcess(const TProcessStart& start) {
    TStartedProcess result;
    std::vector<std::string> argv;
    if (ProgramKindOf(start.Program) == TProgramKind::pkWindows) {
        const std::string runner = FindOnPath(kWindowsRunner);
        if (runner.empty()) {
            result.Error = ENOENT;
            result.Runner = kWindowsRunner;
            return result;
        }
        argv.push_back(runner);
    }
    argv.push_back(start.Program);
    argv.insert(argv.end(), start.Arguments.begin(), start.Arguments.end());
    // Pointers into argv's strings, so argv must not change until posix_spawn returns; the list
    // ends with null as exec requires.
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!start.WorkingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, start.WorkingFolder.c_str());
    CloseLauncherFilesInChild(actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Every signal is reset to default and none is blocked, since ignored signals and the mask
    // survive exec.
    sigset_t defaults, none;
    sigfillset(&defaults);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, argv.front().c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        result.Error = error;
    else
        result.Pid = pid;
    return result;
}

TStartedProcess StartAfterExit(int64_t pid, const TProcessStart& start) {
    // The waiting shell gets the process id and the program as arguments, never as script
    // text, and replaces itself with the program.
    static const char kWaitThenStart[] =
        "i=0; while kill -0 \"$1\" 2>/dev/null && [ \"$i\" -lt 600 ]; do sleep 0.1; i=$((i+1)); "
        "done; shift; exec \"$@\"";
    // sh takes "tarn-restart" as $0, the id as $1 and the program as $2; after shift, "$@" is the
    // program and its arguments. The loop gives up after 600 waits of 0.1 s.
    std::vector<std::string> arguments = {"-c", kWaitThenStart, "tarn-restart", std::to_string(pid),
                                          start.Program};
    arguments.insert(arguments.end(), start.Arguments.begin(), start.Arguments.end());
    return StartProcess({"/bin/sh", arguments, start.WorkingFolder});
}

int64_t CurrentProcessId() {
    return getpid();
}

bool Is64BitSystem() {
    utsname name{};
    if (uname(&name) != 0)
        return sizeof(void*) == 8;
    const std::string machine = name.machine;
    return machine.find("64") != std::string::npos || machine == "s390x";
}

} // namespace tarn
