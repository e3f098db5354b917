#pragma once

// Runs the real tarn-opsim program on a scenario and reads what it prints (stdout and stderr
// together, so that a refused scenario's reason is the first line).

#include "support/TestProcess.h"
#include "support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarn::test {

class TOpsimProcess {
public:
    explicit TOpsimProcess(const nlohmann::json& scenario) : FProcess(Start(FFolder, scenario)) {
        const std::string first = FProcess.ReadLine().value_or("");
        FPorts = nlohmann::json::parse(first, nullptr, false);
        if (!FPorts.is_object()) {
            Stop();
            throw std::runtime_error("tarn-opsim did not start: " + first);
        }
        // Later lines are collected, so that the program never blocks on a full pipe.
        FReader = std::thread([this] {
            while (const std::optional<std::string> line = FProcess.ReadLine()) {
                std::lock_guard lock(FMutex);
                FLines.push_back(*line);
                FNewLine.notify_all();
            }
        });
    }

    ~TOpsimProcess() { Stop(); }

    // Asks it to stop as an operator would; the exit status, -1 when it did not exit normally.
    int Stop() {
        const int exitCode = FProcess.Stop();
        if (FReader.joinable())
            FReader.join();
        return exitCode;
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
    static TChildProcess Start(const TTempFolder& folder, const nlohmann::json& scenario) {
        WriteFile(folder / "scenario.json", scenario.dump());
        return TChildProcess(TARN_OPSIM_PATH, {"--config", folder / "scenario.json"});
    }

    TTempFolder FFolder;
    TChildProcess FProcess;
    nlohmann::json FPorts;
    std::thread FReader;
    std::mutex FMutex;
    std::condition_variable FNewLine;
    std::vector<std::string> FLines;
};

} // namespace tarn::test
