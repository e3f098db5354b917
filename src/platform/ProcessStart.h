#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// What a started program is, judged by its first bytes.
enum class TProgramKind { pkNative, pkWindows };
TProgramKind ProgramKindOf(const std::string& path);

struct TProcessStart {
    std::string Program; // full path
    std::vector<std::string> Arguments;
    std::string WorkingFolder;
};

struct TStartedProcess {
    int64_t Pid = 0;    // > 0 when the process was created
    int Error = 0;      // the system's error number otherwise
    std::string Runner; // the runner a Windows program needs but that is not installed
};

// Starts the program with an argument vector, no shell. POSIX systems: a Windows executable
// through "wine" (found on PATH), anything else directly; the child keeps only standard input,
// output and error of the launcher's open files, and starts with default signal handling.
// Windows: the vector becomes one command line quoted so that the program's parser
// (CommandLineToArgvW's rules) gives back the same arguments; no handle is inherited. The
// launcher reaps it later (ProcessStillRunning) or leaves it running when it ends itself.
TStartedProcess StartProcess(const TProcessStart& start);

// Starts the program as StartProcess does once process pid has ended, or after a minute at the
// latest, and answers at once. A launcher that has replaced itself ends next, and the new one
// must not meet it still holding the one-launcher-per-title lock. The answered process id stays
// the started program's. POSIX systems only: on Windows the launcher replaces itself through a
// batch script, which waits by deleting the old file until it is free.
TStartedProcess StartAfterExit(int64_t pid, const TProcessStart& start);

// The command line that hands arguments to a Windows program: the program quoted, then each
// argument quoted where CommandLineToArgvW would otherwise split or change it (blanks, double
// quotes, backslashes before a quote, empty arguments). Used by StartProcess on Windows.
std::string WindowsCommandLine(const std::string& program,
                               const std::vector<std::string>& arguments);

// This process's id.
int64_t CurrentProcessId();

// The program's path on PATH; empty when it is not installed.
std::string FindOnPath(const std::string& program);

// True on a 64-bit machine, which gets the 64-bit variant of a tool.
bool Is64BitSystem();

} // namespace tarn
