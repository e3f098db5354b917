#pragma once

// A branded launcher run as a child process, drawn off screen, with its per-user folders (and
// desktop) below one home folder. A limit on the size of any file it writes stands in for a
// full disk: with SIGXFSZ ignored, a write past the limit fails with EFBIG.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarn::test {

// Polls condition until it holds or timeout passes; the answer is its last value.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class TLauncherRun {
public:
    // extraEnvironment ("NAME=value" entries) is set on top, TARN_ variables included.
    TLauncherRun(const std::string& launcher, const std::string& home,
                 rlim_t fileSizeLimit = RLIM_INFINITY,
                 const std::vector<std::string>& extraEnvironment = {}) {
        mkdir(home.c_str(), 0700);
        const std::string runtime = home + "/run";
        mkdir(runtime.c_str(), 0700);
        std::vector<std::string> settings = {
            "QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_CACHE_HOME=" + home + "/cache",
            "XDG_CONFIG_HOME=" + home + "/config", "XDG_RUNTIME_DIR=" + runtime};
        settings.insert(settings.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            bool overridden =
                name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name.starts_with("TARN_");
            for (const std::string& setting : settings)
                overridden = overridden || setting.starts_with(name + "=");
            if (!overridden)
                environment.push_back(text);
        }
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string path = launcher;
        char* argv[] = {path.data(), nullptr};
        const std::string output = home + "/launcher-output.txt";
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const rlimit limit{fileSizeLimit, fileSizeLimit};

        // Only async-signal-safe calls between fork and exec.
        FPid = fork();
        if (FPid == 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &limit);
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        close(out);
        if (FPid < 0)
            throw std::runtime_error("cannot start " + launcher);
    }

    ~TLauncherRun() { Kill(); }
    TLauncherRun(const TLauncherRun&) = delete;
    TLauncherRun& operator=(const TLauncherRun&) = delete;

    bool Running() { return FPid > 0 && !Reaped(false); }

    void Kill() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            Reaped(true);
        }
    }

    // SIGTERM, as a desktop logging out sends it: the exit code, or -1 when the launcher did
    // not end on its own within the time.
    int Terminate() {
        if (FPid <= 0)
            return FExitCode;
        kill(FPid, SIGTERM);
        if (!WaitFor([this] { return Reaped(false); }, std::chrono::seconds(20))) {
            Kill();
            return -1;
        }
        return FExitCode;
    }

private:
    bool Reaped(bool block) {
        int status = 0;
        const pid_t done = waitpid(FPid, &status, block ? 0 : WNOHANG);
        if (done != FPid)
            return false;
        FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        FPid = -1;
        return true;
    }

    pid_t FPid = -1;
    int FExitCode = -1;
};

} // namespace tarn::test
