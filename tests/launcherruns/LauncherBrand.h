#pragma once

// What every whole-launcher test does before it starts a launcher: brand the launcher under
// test with an operator configuration (and a skin) as tarn-pack does, and read what it wrote.

#include "PackBuild.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace tarn::test {

inline std::string ReadOr(const std::string& path, const std::string& fallback = {}) {
    return ReadWholeFile(path).value_or(fallback);
}

// Brands TARN_LAUNCHER_PATH with config (written beside the skin into site) into out; skin is a
// skin description or component stream file, or empty for none. Answers out.
inline std::string BrandLauncher(const nlohmann::json& config, const std::filesystem::path& site,
                                 const std::string& out, const std::string& skin = {}) {
    const std::filesystem::path configPath =
        site / (config.value("sTitle", std::string("launcher")) + ".json");
    WriteFile(configPath, config.dump());
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    TPackBuildOptions options;
    options.Base = TARN_LAUNCHER_PATH;
    options.Config = configPath;
    options.Skin = skin;
    options.Out = out;
    std::string why;
    EXPECT_TRUE(PackBuild(options, why)) << why;
    return out;
}

} // namespace tarn::test
