#pragma once

// Runs the real tarn-pack program (or a shell command) and collects what it prints.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tarn::test {

struct TRun {
    int ExitCode;
    std::string Output; // stdout and stderr together
};

inline std::string ShellQuote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline TRun RunShell(const std::string& command) {
    TRun run{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.Output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline TRun RunPack(const std::vector<std::string>& args) {
    std::string command = ShellQuote(TARN_PACK_PATH);
    for (const auto& arg : args)
        command += " " + ShellQuote(arg);
    return RunShell(command);
}

} // namespace tarn::test
