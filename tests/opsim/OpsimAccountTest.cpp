// The account service of tarn-opsim, spoken to with the launcher's own request building.

#include "OpsimProcess.h"
#include "account/AccountPost.h"
#include "account/AccountRequests.h"
#include "account/RequestSigning.h"
#include "config/TarnSettings.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using nlohmann::json;
using test::TOpsimProcess;

// Two users are defined: "demo" with a password and a phone number, and "multi" whose smallList
// holds one entry, "s1". A scan login finishes for "multi" after 2 polls. The "/v1/bind_name" path
// is set to refuse with a fixed message, and the real-name request at the end of
// AnswersFromTheScenario expects that same message.
json Scenario() {
    return {{"accounts",
             {{"users",
               {{{"username", "demo"}, {"password", "pw1"}, {"phone", "13800138000"}},
                {{"username", "multi"},
                 {"password", "pw2"},
                 {"smallList", {{{"small_id", "s1"}, {"username", "m1"}}}}}}},
              {"scanLogin", {{"username", "multi"}, {"afterPolls", 2}}},
              {"paths", {{"/v1/bind_name", {{"failure", "refuse"}, {"msg", "账号不存在"}}}}}}}};
}

// Each test gets its own tarn-opsim process. The request builders take their fields from FRecord,
// FEnvironment and FSession through Source().
class OpsimAccountTest : public ::testing::Test {
protected:
    // Joins the running process's origin with the request path and posts the signed entries. A
    // failed post is recorded as a test failure, but the body is still parsed, without throwing,
    // so the test can go on.
    json Post(const TAccountRequest& request) {
        const THttpResponse reply =
            PostAccountRequest(FOpsim.Origin() + request.Path, request.Signed);
        EXPECT_TRUE(reply.Ok) << reply.Error;
        return json::parse(reply.Body, nullptr, false);
    }
    // Built anew on each call, so changes to FSession (password_mode, query_key) made between
    // posts reach the next request.
    TFieldSource Source() { return {FRecord, 0, FEnvironment, FSession}; }

    TOpsimProcess FOpsim{Scenario()};
    TExecutableStructure FRecord;
    TRequestEnvironment FEnvironment;
    TAccountSession FSession;
};

// One login in each of four forms: signed with the right key, with a wrong key, with no signature,
// and signed but with an extension that lacks the common block.
TEST_F(OpsimAccountTest, ChecksSignAndExtensionLikeTheService) {
    TAccountRequest login = LoginRequest(Source(), "demo", "pw1", settings::kAccountSignKey);
    EXPECT_EQ(Post(login)["msg"], "登录成功");

    TAccountRequest wrongKey = LoginRequest(Source(), "demo", "pw1", "another key");
    EXPECT_EQ(Post(wrongKey)["msg"], "签名错误");

    TAccountRequest unsigned_ = login;
    // The expected message shows that the last signed entry is the signature, so dropping it
    // leaves an otherwise valid login without one.
    unsigned_.Signed.pop_back();
    EXPECT_EQ(Post(unsigned_)["msg"], "签名错误：缺少签名");

    // A signed request whose extension lacks the common block.
    TEntryList bare = {"username=demo", "password=pw1", "ext=" + EncodeExtension({"event=x"})};
    // Signed with the right key, so the only fault left is the content of "ext".
    SignParameters(bare, settings::kAccountSignKey);
    EXPECT_EQ(Post({"/v1/login", bare})["msg"], "参数错误：ext");
}

TEST_F(OpsimAccountTest, AnswersFromTheScenario) {
    EXPECT_EQ(Post(LoginRequest(Source(), "demo", "nope", settings::kAccountSignKey))["msg"],
              "密码错误");
    EXPECT_EQ(Post(LoginRequest(Source(), "ghost", "x", settings::kAccountSignKey))["msg"],
              "账号不存在");
    // The scenario's smallList for "multi" comes back under data.ext.small_list.
    const json multi = Post(LoginRequest(Source(), "multi", "pw2", settings::kAccountSignKey));
    EXPECT_EQ(multi["data"]["ext"]["small_list"][0]["small_id"], "s1");

    // A phone code is printed and logs in once, by phone number.
    EXPECT_EQ(Post(PhoneCodeRequest(Source(), 5, "13800138000", settings::kAccountSignKey))["msg"],
              "发送成功");
    const std::string line = FOpsim.LineWith("account phone code for 13800138000: ");
    // The code is whatever follows the last space of the printed line.
    const std::string code = line.substr(line.rfind(' ') + 1);
    // With password mode off, LoginRequest sends the phone code instead of a password. The second
    // use of the same code is refused, so a code works once.
    FSession.password_mode = false;
    EXPECT_EQ(Post(LoginRequest(Source(), "13800138000", code, settings::kAccountSignKey))["msg"],
              "登录成功");
    EXPECT_EQ(Post(LoginRequest(Source(), "13800138000", code, settings::kAccountSignKey))["msg"],
              "验证码错误");

    EXPECT_EQ(Post(ChangePasswdRequest(Source(), "demo", "new", "new", "pw1",
                                       settings::kAccountSignKey))["msg"],
              "修改成功");
    // Password mode is turned back on so the next login checks the password just changed from
    // "pw1" to "new".
    FSession.password_mode = true;
    EXPECT_EQ(Post(LoginRequest(Source(), "demo", "new", settings::kAccountSignKey))["msg"],
              "登录成功");
    EXPECT_EQ(
        Post(RealNameRequest(Source(), "张三", "1", "h", "2", settings::kAccountSignKey))["msg"],
        "账号不存在");
}

TEST_F(OpsimAccountTest, ScanLoginCompletesAfterItsPolls) {
    const json page = Post(ThirdLoginUrlRequest(Source(), kScanLoginQQ, settings::kAccountSignKey));
    // Stored in the session so that each ThirdLoginResultRequest, built through Source(), polls
    // this key.
    FSession.query_key = page["data"]["query_key"];
    EXPECT_TRUE(page["data"]["third_login_url"].get<std::string>().starts_with(FOpsim.Origin()));
    const auto result = [this] {
        return Post(ThirdLoginResultRequest(Source(), settings::kAccountSignKey));
    };
    // The scenario's afterPolls of 2: the first poll is still waiting and the second completes
    // with the small_id of "multi".
    EXPECT_EQ(result()["msg"], "等待扫码");
    const json done = result();
    EXPECT_EQ(done["msg"], "登录成功");
    EXPECT_EQ(done["data"]["ext"]["small_id"], "s1");
    EXPECT_EQ(result()["msg"], "二维码已失效") << "a completed key is spent";
}

// "noUserId": a login success as usual, less its user id.
TEST_F(OpsimAccountTest, ServesASuccessWithoutAUserId) {
    json scenario = Scenario();
    scenario["accounts"]["paths"] = {{"/v1/login", {{"failure", "noUserId"}}}};
    // A second process, on a scenario whose paths are replaced, so requests go to opsim.Origin()
    // and not through Post, which targets the fixture's process.
    TOpsimProcess opsim(scenario);
    const TAccountRequest login = LoginRequest(Source(), "demo", "pw1", settings::kAccountSignKey);
    const THttpResponse reply = PostAccountRequest(opsim.Origin() + login.Path, login.Signed);
    const json answer = json::parse(reply.Body, nullptr, false);
    EXPECT_EQ(answer["msg"], "登录成功");
    EXPECT_FALSE(answer["data"].contains("user_id")) << reply.Body;
    EXPECT_TRUE(answer["data"].contains("token"));
}

} // namespace
} // namespace tarn
