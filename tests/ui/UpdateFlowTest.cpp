// The download worker behind the real main window: progress in the skin's bars and label,
// and closing the launcher mid-transfer leaves a partial file that the next start resumes.

#include "app/UpdateFlow.h"

#include "SkinTestSupport.h"
#include "app/ClientApp.h"
#include "app/LauncherState.h"
#include "config/AppendedData.h"
#include "opsim/OpsimProcess.h"
#include "ui/MainForm.h"
#include "ui/controls/Labels.h"
#include "ui/controls/ProgressBars.h"
#include "update/ArchiveMaker.h"
#include "update/DownloadSink.h"

#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;

class UpdateFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bytes that do not compress, so that the transfer takes a while.
        uint32_t x = 2463534242u;
        for (int i = 0; i < 700000; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            FData += static_cast<char>(x);
        }
        test::WriteZip(FSite / "full.zip", {{"Game.exe", "client"}, {"data.pak", FData}});
        test::WriteZip(FSite / "patch.zip", {{"patch.txt", "patched"}});
        test::WriteFile(FSite / "version.txt", R"({"version":"1.0"})");
        FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{
            {"files", {{"/client/mod_brisk_version.txt", {{"file", FSite / "version.txt"}}}}},
            {"downloads",
             {{"/client/mod_brisk.zip", {{"file", FSite / "full.zip"}, {"rateBytes", 700000}}},
              {"/client/mod_brisk_patch.zip", {{"file", FSite / "patch.zip"}}}}}});
        Open();
    }
    void TearDown() override { Close(); }

    void Open() {
        FApp = std::make_unique<TuClientApp>("/nonexistent/launcher");
        FApp->State().ClientFolder = FClient.Path().string() + "/";
        FApp->ServerInfo().Modinfo().ModeItemAray.winURL =
            "http://127.0.0.1:" + std::to_string(FOpsim->HttpPort()) + "/client/";
        FForm = std::make_unique<TMainForm>(*FApp, nullptr);
        FForm->LoadFromComponentStream(test::ProgressWindowStream());
        FApp->SetMainForm(FForm.get());
    }
    void Close() {
        FForm.reset();
        FApp.reset();
    }

    test::TTempFolder FSite;
    test::TTempFolder FClient;
    std::string FData;
    std::unique_ptr<test::TOpsimProcess> FOpsim;
    std::unique_ptr<TuClientApp> FApp;
    std::unique_ptr<TMainForm> FForm;
};

TEST_F(UpdateFlowTest, ClosingMidTransferLeavesAPartialFileThatTheNextStartResumes) {
    const std::string package = FClient / "mod_brisk.zip";
    FApp->StartRepair();
    auto* label = FForm->findChild<TuInfLable*>("info");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return label->text().startsWith("正在下载 mod_brisk.zip ("); }, 5000));
    QTest::qWait(400); // part of the way through
    Close();
    // The bytes so far wait beside the package; only a whole package takes its name.
    EXPECT_FALSE(fs::exists(package));
    const uintmax_t partial = fs::file_size(TDownloadSink::PartialPath(package));
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, FData.size());
    EXPECT_FALSE(fs::exists(FClient / "Game.exe"));

    Open();
    label = FForm->findChild<TuInfLable*>("info");
    FApp->StartRepair();
    EXPECT_TRUE(FApp->UpdateFlow().Downloading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FApp->UpdateFlow().Downloading(); }, 10000));
    EXPECT_EQ(test::ReadFile(FClient / "data.pak"), FData);
    EXPECT_EQ(test::ReadFile(FClient / "Game.exe"), "client");
    EXPECT_TRUE(FOpsim->SawLine("GET /client/mod_brisk.zip 206"));
    auto* all = FForm->findChild<TuProgressBar*>("all");
    EXPECT_EQ(all->value(), all->maximum());
    EXPECT_EQ(label->text(), "更新完成...");
}

// A pass that fails with the client in place leaves a playable launcher: the server is probed as
// after any pass, and the reason stays on the skin's second information label, which the probe's
// status lines leave alone.
TEST_F(UpdateFlowTest, AFailedPassWithAClientProbesAndKeepsTheReasonInView) {
    Close();
    FApp = std::make_unique<TuClientApp>("/nonexistent/launcher");
    FApp->State().ClientFolder = FClient.Path().string() + "/";
    // The host has no version file.
    FApp->ServerInfo().Modinfo().ModeItemAray.winURL = FOpsim->Origin() + "/nothing/";
    FForm = std::make_unique<TMainForm>(*FApp, nullptr);
    // The window binds the last information label as its status label; the other is the second.
    FForm->LoadFromComponentStream(skin::WriteComponentStream(test::Component(
        "TMainForm", "MainForm", {},
        {test::Component("TuInfLable", "notice"), test::Component("TuInfLable", "status")})));
    FApp->SetMainForm(FForm.get());
    test::WriteFile(FClient / "Game.exe", "client");

    FApp->StartRepair();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FApp->UpdateFlow().Downloading(); }, 10000));
    const QString failure = "更新未完成：无法取得版本信息（服务器返回 404）";
    EXPECT_TRUE(FApp->ServerSelection().AutoConnectPending);
    auto* status = FForm->findChild<TuInfLable*>("status");
    auto* notice = FForm->findChild<TuInfLable*>("notice");
    EXPECT_EQ(notice->text(), failure);
    FApp->Print(TMessageType::mtNormal, "正在连接服务器...");
    EXPECT_EQ(status->text(), "正在连接服务器...");
    EXPECT_EQ(notice->text(), failure);
}

} // namespace
} // namespace tarn
