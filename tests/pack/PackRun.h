#pragma once

// Runs the real tarn-pack program (or a shell command) and collects what it prints.

#include "support/TestProcess.h"

#include <string>
#include <vector>

namespace tarn::test {

inline std::string ShellQuote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A command of the POSIX shell; the exit code is -1 where there is none (Windows).
inline TRun RunShell(const std::string& command) {
    return RunProgram("/bin/sh", {"-c", command});
}

inline TRun RunPack(const std::vector<std::string>& args) {
    return RunProgram(TARN_PACK_PATH, args);
}

} // namespace tarn::test
