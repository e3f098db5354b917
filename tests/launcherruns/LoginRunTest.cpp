// Whole-launcher login runs: the real branded launcher against tarn-opsim's list service,
// gate, download host and account service, played through its own widgets by an input script
// (TARN_INPUT_SCRIPT). The client it starts is tarn-democlient, which prints the start record
// and the env.json it was handed; each row reads that print and the launcher log.

#include "launcherruns/LauncherBrand.h"
#include "launcherruns/LauncherRun.h"
#include "opsim/OpsimProcess.h"
#include "update/ArchiveMaker.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadOr;
using test::TLauncherRun;
using test::WaitFor;

constexpr int kChannel = 4712;

// The controls a login needs, without pictures; the switch starts in password mode.
json LoginSkin() {
    const auto control = [](const char* kind, const char* name, int left, int top, int width,
                            int height, json extra = json::object()) {
        json properties = {{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height}};
        properties.update(extra);
        return json{{"class", kind}, {"name", name}, {"properties", properties}};
    };
    return {{"class", "TMainForm"},
            {"name", "MainForm"},
            {"properties", {{"Left", 0}, {"Top", 0}, {"ClientWidth", 400}, {"ClientHeight", 300}}},
            {"children",
             {control("TuTreeView", "treeServers", 10, 10, 180, 120),
              control("TuIDEdit", "edtAccount", 10, 140, 180, 22),
              control("TuPWEdit", "edtPassword", 10, 170, 180, 22),
              control("TLoginExchange", "swLogin", 200, 140, 60, 22, {{"Check", true}}),
              control("TuPhoneBtn", "btnPhone", 200, 170, 80, 22, {{"Caption", "获取验证码"}}),
              control("TuStartBtton", "btnStart", 10, 200, 180, 40),
              control("TuCloseButton", "btnClose", 370, 5, 24, 24),
              control("TuInfLable", "lblInfo", 10, 260, 380, 16)}}};
}

class LoginRunTest : public ::testing::Test {
protected:
    // The services for one run: accounts is tarn-opsim's "accounts" section.
    void Serve(const json& accounts) {
        FGates = std::make_unique<test::TOpsimProcess>(json{{"gates", {{"s101", json::object()}}}});
        const std::string democlient = test::ReadFile(TARN_DEMOCLIENT_PATH);
        test::WriteZip(FSite / "mod_brisk.zip", {{"Game.exe", democlient}});
        FOpsim = std::make_unique<test::TOpsimProcess>(json{
            {"gateway",
             {{"path", "/gateway"}, {"data", {"{http}/gsl/main/r/gsl/auth/mod_list_auth"}}}},
            {"modLists",
             {{"/gsl/main/r/gsl/auth/mod_list_auth",
               {{"document",
                 {{"modData",
                   {{{"id", "1"},
                     {"srvlist", "{http}/gsl/auth/server_list_auth"},
                     {"winURL", "{http}/client/"}}}}}}}}}},
            {"serverLists",
             {{"/gsl/auth/server_list_auth",
               {{"document",
                 {{"serverGroup", {{{"tag", 1}, {"name", "一区"}}}},
                  {"serverData",
                   {{{"tag", 1},
                     {"srvid", 101},
                     {"srvname", "青龙"},
                     {"srvip", "127.0.0.1"},
                     {"port", FGates->GatePort("s101")}}}}}}}}}},
            {"downloads", {{"/client/mod_brisk.zip", {{"file", FSite / "mod_brisk.zip"}}}}},
            {"accounts", accounts},
        });
        test::WriteFile(FSite / "skin.json", LoginSkin().dump());
        const json config = {{"sTitle", "RunLogin"},
                             {"sAppName", "runlogin"},
                             {"nGMChannel", kChannel},
                             {"ServerListURL", FOpsim->Origin() + "/gateway"},
                             {"sGameAddress", "mods"}};
        FLauncher =
            test::BrandLauncher(config, FSite.Path(), FDownloads + "runlogin", FSite / "skin.json");
        // A scan login opens its page with xdg-open; here that opens nothing.
        fs::create_directories(FSite / "bin");
        test::WriteFile(FSite / "bin/xdg-open", "#!/bin/sh\nexit 0\n");
        fs::permissions(FSite / "bin/xdg-open", fs::perms::owner_all);
    }

    // Starts the launcher on the script's steps; more can be added with Script while it runs.
    std::unique_ptr<TLauncherRun> Start(const std::string& steps) {
        test::WriteFile(ScriptPath(), steps);
        return std::make_unique<TLauncherRun>(
            FLauncher, Home(), RLIM_INFINITY,
            std::vector<std::string>{"TARN_ACCOUNT_URL=" + FOpsim->Origin(),
                                     "TARN_INPUT_SCRIPT=" + ScriptPath(),
                                     "PATH=" + (FSite / "bin") + ":/usr/bin:/bin"});
    }
    void Script(const std::string& steps) {
        test::WriteFile(ScriptPath(), ReadOr(ScriptPath()) + steps);
    }

    std::string ScriptPath() const { return FSite / "script.txt"; }
    std::string Home() const { return FRoot / "home"; }
    std::string Log() const { return ReadOr(Home() + "/cache/tarnwick/tarnwick.log"); }
    std::string Output() const { return ReadOr(Home() + "/launcher-output.txt"); }
    bool Logged(const std::string& text) const {
        return WaitFor([&] { return Log().find(text) != std::string::npos; },
                       std::chrono::seconds(90));
    }

    // What the started clients printed, in order (each a JSON object of several lines).
    std::vector<json> Clients() const {
        std::vector<json> clients;
        const std::string output = Output();
        for (size_t at = output.find("{\n  \"record\""); at != std::string::npos;
             at = output.find("{\n  \"record\"", at + 1)) {
            const size_t end = output.find("\n}\n", at);
            if (end == std::string::npos)
                break;
            clients.push_back(json::parse(output.substr(at, end + 2 - at), nullptr, false));
        }
        return clients;
    }
    // Waits for the n-th client to have printed; null when it did not come.
    json Client(size_t n) const {
        if (!WaitFor([&] { return Clients().size() >= n; }, std::chrono::seconds(90)))
            return nullptr;
        return Clients()[n - 1];
    }

    test::TTempFolder FRoot;
    test::TTempFolder FSite;
    const std::string FDownloads = FRoot / "downloads/";
    std::string FLauncher;
    std::unique_ptr<test::TOpsimProcess> FGates;
    std::unique_ptr<test::TOpsimProcess> FOpsim;
};

// Typed account and password, the start button: the account service is asked, the client is
// started with the session of the reply in its env.json, and the launcher ends.
TEST_F(LoginRunTest, PasswordLoginStartsTheClient) {
    Serve({{"users",
            {{{"username", "player"},
              {"password", "secret12"},
              {"userId", "31001"},
              {"isReal", 0}}}}});
    auto run = Start("wait-status 服务器状态良好\n"
                     "type edtAccount player\n"
                     "type edtPassword secret12\n"
                     "click btnStart\n");
    const json client = Client(1);
    ASSERT_FALSE(client.is_null()) << Log() << Output();
    EXPECT_EQ(client["env"]["user_id"], "31001") << client.dump(2);
    EXPECT_EQ(client["env"]["ext_uid"], "31001") << client.dump(2);
    EXPECT_TRUE(FOpsim->SawLine("account login player: ok"));
}

} // namespace
} // namespace tarn
