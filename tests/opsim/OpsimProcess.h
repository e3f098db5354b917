#pragma once

// Runs the real tarn-opsim program on a scenario and reads what it prints (stdout and stderr
// together, so that a refused scenario's reason is the first line).

#include "support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarn::test {

class TOpsimProcess {
public:
    explicit TOpsimProcess(const nlohmann::json& scenario) {
        WriteFile(FFolder / "scenario.json", scenario.dump());
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string config = FFolder / "scenario.json";
        std::vector<char*> argv = {const_cast<char*>(TARN_OPSIM_PATH),
                                   const_cast<char*>("--config"), const_cast<char*>(config.c_str()),
                                   nullptr};
        const int spawned =
            posix_spawn(&FPid, TARN_OPSIM_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FOut = fdopen(out[0], "r");
        if (spawned != 0 || !FOut)
            throw std::runtime_error("cannot start tarn-opsim");
        const std::string first = ReadLine();
        FPorts = nlohmann::json::parse(first, nullptr, false);
        if (!FPorts.is_object()) {
            Stop();
            throw std::runtime_error("tarn-opsim did not start: " + first);
        }
        // Later lines are collected, so that the program never blocks on a full pipe.
        FReader = std::thread([this] {
            for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) {
                std::lock_guard lock(FMutex);
                FLines.push_back(line);
                FNewLine.notify_all();
            }
        });
    }

    ~TOpsimProcess() { Stop(); }

    // SIGTERM and the exit status; -1 when it did not exit normally.
    int Stop() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            int status = 0;
            waitpid(FPid, &status, 0);
            FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            FPid = -1;
        }
        if (FReader.joinable())
            FReader.join();
        if (FOut) {
            fclose(FOut);
            FOut = nullptr;
        }
        return FExitCode;
    }

    int HttpPort() const { return FPorts.at("http").get<int>(); }
    int GatePort(const std::string& name) const { return FPorts.at("gates").at(name).get<int>(); }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(HttpPort()); }

    // Waits, bounded, for a printed line containing text.
    bool SawLine(const std::string& text) { return !LineWith(text).empty(); }

    // The last printed line containing text, waiting for one (bounded); empty when none came.
    std::string LineWith(const std::string& text) {
        std::unique_lock lock(FMutex);
        std::string found;
        FNewLine.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const std::string& line : FLines)
                if (line.find(text) != std::string::npos)
                    found = line;
            return !found.empty();
        });
        return found;
    }

    // The lines printed so far (after the ports), without waiting.
    std::vector<std::string> Lines() {
        std::lock_guard lock(FMutex);
        return FLines;
    }

private:
    std::string ReadLine() {
        std::string line;
        for (int c = fgetc(FOut); c != EOF && c != '\n'; c = fgetc(FOut))
            line += static_cast<char>(c);
        return line;
    }

    TTempFolder FFolder;
    pid_t FPid = -1;
    FILE* FOut = nullptr;
    nlohmann::json FPorts;
    int FExitCode = -1;
    std::thread FReader;
    std::mutex FMutex;
    std::condition_variable FNewLine;
    std::vector<std::string> FLines;
};

} // namespace tarn::test
