#pragma once

// What the whole-launcher runs share: a launcher branded from an operator record, the bytes
// they serve, and reading what the launcher wrote to its log.

#include "PackBuild.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace tarn::test {

inline std::string ReadOr(const std::string& path, const std::string& fallback = {}) {
    return ReadWholeFile(path).value_or(fallback);
}

// Bytes that do not compress.
inline std::string Noise(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed | 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Brands the launcher under test with record (its fields by name) and skin (none when empty)
// into out; the record is kept as recordFile.
inline std::string BrandLauncher(const nlohmann::json& record, const std::string& recordFile,
                                 const std::string& out, const std::string& skin = {}) {
    WriteFile(recordFile, record.dump());
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    TPackBuildOptions options;
    options.Base = TARN_LAUNCHER_PATH;
    options.Config = recordFile;
    options.Out = out;
    options.Skin = skin;
    std::string why;
    EXPECT_TRUE(PackBuild(options, why)) << why;
    return out;
}

// The log of the launchers run with this home folder.
inline std::string LauncherLog(const std::string& home) {
    return ReadOr(home + "/cache/tarnwick/tarnwick.log");
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The n-th line (from 1) that contains part, from part to the line's end; empty when there
// are fewer.
inline std::string NthLineWith(const std::string& text, const std::string& part, size_t n) {
    size_t at = std::string::npos;
    for (size_t i = 0; i < n; ++i) {
        at = text.find(part, at + 1);
        if (at == std::string::npos)
            return {};
    }
    return text.substr(at, text.find('\n', at) - at);
}

} // namespace tarn::test
