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
#include <regex>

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
        json scenario = test::ListService(
            test::ClientModList(), {{"document", test::OneServerList(FGates->GatePort("s101"))}});
        scenario["downloads"] = {{"/client/mod_brisk.zip", {{"file", FSite / "mod_brisk.zip"}}}};
        test::ServeVersionAndPatch(scenario, FSite.Path());
        scenario["accounts"] = accounts;
        FOpsim = std::make_unique<test::TOpsimProcess>(scenario);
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
    std::string EnvPath() const {
        return FDownloads + "GameClient" + std::to_string(kChannel) + "/env.json";
    }
    size_t LogCount(const std::string& text) const {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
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

constexpr const char* kReady = "wait-status 服务器状态良好\n";

json User(const std::string& name, const std::string& userId, int isReal, json extra = {}) {
    json user = {
        {"username", name}, {"password", name + "-pw"}, {"userId", userId}, {"isReal", isReal}};
    if (extra.is_object())
        user.update(extra);
    return user;
}

std::string LoginSteps(const std::string& name) {
    return "type edtAccount " + name + "\ntype edtPassword " + name + "-pw\nclick btnStart\n";
}

// Typed account and password, the start button: the account service is asked, the client is
// started with the session of the reply in its env.json, and the launcher ends. The same run
// with the sub-account choice: the entry picked in the dialog is who plays.
TEST_F(LoginRunTest, PasswordLoginStartsTheClient) {
    const json family =
        json::array({{{"small_id", "9001"}, {"username", "fam_1"}, {"nickname", "长风"}},
                     {{"small_id", "9002"}, {"username", "fam_2"}, {"nickname", "明月"}}});
    struct TCase {
        const char* Name;
        json Account;
        std::string Steps;
        json Env; // members the client must be handed
    };
    const std::vector<TCase> cases = {
        {"no sub-accounts",
         User("player", "31001", 0),
         LoginSteps("player"),
         {{"user_name", "player"},
          {"user_id", "31001"},
          {"ext_uid", "31001"},
          {"juhe_small_id", ""}}},
        {"sub-account chosen",
         User("family", "32001", 1, {{"smallList", family}}),
         LoginSteps("family") + "wait-window FrmSmallAccount\npick ListBox1 明月\n"
                                "click FrmSmallAccount/Button1\n",
         {{"user_name", "family"},
          {"user_id", "9002"},
          {"juhe_small_id", "9002"},
          {"small_user_name", "fam_2"},
          {"ext_uid", "u32001"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Serve({{"users", {c.Account}}});
        auto run = Start(kReady + c.Steps);
        const json client = Client(1);
        ASSERT_FALSE(client.is_null()) << Log() << Output();
        for (const auto& [name, value] : c.Env.items())
            EXPECT_EQ(client["env"][name], value) << name << " in " << client["env"].dump(2);
        EXPECT_TRUE(WaitFor([&] { return !run->Running(); })) << "the launcher did not end";
        fs::remove(Home() + "/launcher-output.txt");
    }
}

// Phone-code mode: the switch shows the code button, the code the service sends (tarn-opsim
// prints it) is typed as the password, and the client starts for the phone's account.
TEST_F(LoginRunTest, PhoneCodeLoginStartsTheClient) {
    Serve({{"users", {User("mobile", "33001", 0, {{"phone", "13800138000"}})}}});
    auto run =
        Start(std::string(kReady) + "click swLogin\ntype edtAccount 13800138000\nclick btnPhone\n");
    const std::string line = FOpsim->LineWith("account phone code for 13800138000: ");
    std::smatch code;
    ASSERT_TRUE(std::regex_search(line, code, std::regex("([0-9]{6})$"))) << line << Log();
    Script("type edtPassword " + code[1].str() + "\nclick btnStart\n");
    const json client = Client(1);
    ASSERT_FALSE(client.is_null()) << Log() << Output();
    EXPECT_EQ(client["env"]["user_id"], "33001");
    EXPECT_EQ(client["env"]["user_name"], "mobile");
    EXPECT_TRUE(FOpsim->SawLine("account login 13800138000 by phone code: ok"));
}

// Two accounts one after the other in one run: the first (real name on file, no sub-accounts)
// logs in without a start, the second starts the client, whose env.json carries the second
// account's ids and nothing of the first.
TEST_F(LoginRunTest, TheSecondAccountOfARunCarriesNothingOfTheFirst) {
    Serve({{"users", {User("first", "41001", 1), User("second", "42002", 0)}}});
    auto run = Start(kReady + LoginSteps("first") + LoginSteps("second"));
    const json client = Client(1);
    ASSERT_FALSE(client.is_null()) << Log() << Output();
    EXPECT_EQ(client["env"]["user_name"], "second");
    EXPECT_EQ(client["env"]["user_id"], "42002");
    EXPECT_EQ(client["env"]["ext_uid"], "42002") << client["env"].dump(2);
    EXPECT_TRUE(FOpsim->SawLine("account login first: ok"));
}

// Closing while the login request is under way, by SIGTERM (a desktop logging out) or by the
// close button: the reply that comes later starts nothing and writes no env.json.
TEST_F(LoginRunTest, ClosingDuringALoginStartsNothing) {
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "close button");
        Serve({{"users", {User("player", "31001", 0)}},
               {"paths", {{"/v1/login", {{"failure", "slow"}, {"delayMs", 6000}}}}}});
        auto run = Start(kReady + LoginSteps("player") + (bySignal ? "" : "click btnClose\n"));
        ASSERT_TRUE(Logged("发送: ")) << Log();
        if (bySignal) {
            EXPECT_EQ(run->Terminate(), 0);
        }
        EXPECT_TRUE(WaitFor([&] { return !run->Running(); })) << "the launcher did not end";
        EXPECT_FALSE(fs::exists(EnvPath()));
        EXPECT_EQ(LogCount("started " + FDownloads), 0u) << Log();
    }
}

// A login "success" that names no user: one request, a message, and the launcher goes on.
TEST_F(LoginRunTest, ASuccessWithoutAUserEndsTheLoginWithAMessage) {
    Serve({{"users", {User("player", "31001", 0)}},
           {"paths", {{"/v1/login", {{"failure", "noUserId"}}}}}});
    auto run = Start(kReady + LoginSteps("player") + "box 确定\n");
    ASSERT_TRUE(Logged("input script: line 5: pressed 确定")) << Log();
    EXPECT_EQ(LogCount("登录游戏 player"), 1u);
    EXPECT_EQ(LogCount("input script: message box"), 1u) << Log();
    EXPECT_FALSE(fs::exists(EnvPath()));
    EXPECT_EQ(run->Terminate(), 0);
}

} // namespace
} // namespace tarn
