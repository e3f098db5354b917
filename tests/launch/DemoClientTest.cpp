// tarn-democlient, run as the launcher runs a client: its output and its refusals.

#include "launch/GameEnv.h"
#include "launch/GameFamily.h"
#include "launch/StartRecord.h"
#include "support/TestProcess.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;

using test::TRun;

TRun RunClient(const std::string& program, const std::string& argument) {
    return test::RunProgram(program, {argument});
}

class DemoClient : public ::testing::Test {
protected:
    void SetUp() override {
        FClient = FFolder / "Game.exe";
        fs::copy_file(TARN_DEMOCLIENT_PATH, FClient);
        FRecord.ServerName = "白虎";
        FRecord.ServerAddress = "127.0.0.1";
        FRecord.Port = 17002;
        FEnv.Session.account = "demo";
        FEnv.Session.token = "t0k3n";
        FEnv.ResolutionText = "1280*720";
    }
    test::TTempFolder FFolder;
    std::string FClient;
    TGameStartParams FRecord;
    TGameEnv FEnv;
};

TEST_F(DemoClient, PrintsTheRecordAndTheEnvironment) {
    for (const char* gameType : {"", "Morrow"}) {
        fs::remove_all(FFolder / "Velsaro_Data");
        fs::remove(FFolder / "env.json");
        ASSERT_TRUE(WriteGameEnv(FEnv, GameEnvPath(FFolder.Path().string() + "/", gameType)));
        const TRun run = RunClient(FClient, EncodeStartArgument(FRecord));
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        const auto json = nlohmann::json::parse(run.Output);
        EXPECT_EQ(json["record"]["ServerName"], "白虎");
        EXPECT_EQ(json["record"]["Port"], 17002);
        EXPECT_EQ(json["record"]["ResFolder"], "\\");
        EXPECT_EQ(json["record"].size(), 15u);
        EXPECT_EQ(json["env"]["user_name"], "demo");
        EXPECT_EQ(json["env"]["token"], "t0k3n");
        EXPECT_EQ(json["env"]["resolution"], "1280x720");
    }
}

TEST_F(DemoClient, SaysWhichPartDoesNotDecode) {
    TRun run = RunClient(FClient, EncodeStartArgument(FRecord));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("no env.json"), std::string::npos) << run.Output;

    test::WriteFile(FFolder / "env.json", "{\"plain\":1}");
    run = RunClient(FClient, EncodeStartArgument(FRecord));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("not a sealed text"), std::string::npos) << run.Output;

    run = RunClient(FClient, "AAAA");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("start record does not decode"), std::string::npos) << run.Output;

    EXPECT_EQ(RunClient(FClient, "--help").ExitCode, 0);
}

} // namespace
} // namespace tarn
