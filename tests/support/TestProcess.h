#pragma once

// Runs programs from tests: the project's own tools, and stand-ins the tests start.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarn::test {

// A program running beside the test (no shell between), its stdout and stderr together read
// from one pipe.
class TChildProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    TChildProcess(const std::string& program, const std::vector<std::string>& args);
    // Ends the program if it still runs.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // The next line it printed, without its line break; nullopt once its output ended.
    std::optional<std::string> ReadLine() {
        if (!FOut)
            return std::nullopt;
        std::string line;
        int c = std::fgetc(FOut);
        if (c == EOF)
            return std::nullopt;
        for (; c != EOF && c != '\n'; c = std::fgetc(FOut))
            line += static_cast<char>(c);
        return line;
    }

    // Everything it prints from here to the end of its output.
    std::string ReadAll() {
        std::string text;
        char buffer[4096];
        while (FOut)
            if (const size_t n = std::fread(buffer, 1, sizeof buffer, FOut))
                text.append(buffer, n);
            else
                break;
        return text;
    }

    // Waits for the end; its exit code, -1 when it did not exit by itself (a signal).
    int Wait();
    // Asks it to stop as an operator would (SIGTERM; Ctrl+Break on Windows), then waits.
    int Stop();
    // Ends it at once and waits.
    void Kill();
    // Whether it has not ended yet.
    bool Running();

private:
    struct TState;
    std::unique_ptr<TState> FState;
    FILE* FOut = nullptr;
};

struct TRun {
    int ExitCode;
    std::string Output; // stdout and stderr together
};

// Runs a program to its end; an exit code of -1 when it could not start.
inline TRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    try {
        TChildProcess child(program, args);
        std::string output = child.ReadAll();
        return {child.Wait(), std::move(output)};
    } catch (const std::exception& error) {
        return {-1, error.what()};
    }
}

} // namespace tarn::test
