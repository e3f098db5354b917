#pragma once

// The programs that stand for the launcher in the self-update tests, which differ per system.

#include <string>

namespace tarn::test {

struct TLauncherStandIns {
    std::string FileName; // the launcher's file name on this system
    // A program that, given a number, runs that many seconds: the running launcher, copied
    // from RunningProgram.
    std::string RunningProgram;
    std::string Running;
    // A program that writes "started\n" into the file "marker" beside itself when it starts
    // without arguments: the new launcher.
    std::string New;
    // Whether the running launcher is only replaced once it has ended (Windows cannot replace a
    // running program) instead of at once.
    bool ReplacedOnceEnded = false;
};

TLauncherStandIns LauncherStandIns();

} // namespace tarn::test
