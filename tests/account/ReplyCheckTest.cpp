/*
 * Table-driven checks of CheckReply, which turns an HTTP reply, an error label and a
 * TAccountSession into a TReplyOutcome: a success flag, the result text, whether to show a
 * message, and the message itself. Each case builds its reply through Reply and changes only the
 * fields it needs. Every case gets a fresh session, because CheckReply can change the session. The
 * later tests cover message length, nesting depth, a held credential and the charset.
 */
#include "account/ReplyCheck.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Starts from a reply that succeeded at the transport level, so only the body and the content type
// decide the outcome.
THttpResponse Reply(std::string body, std::string type = "application/json") {
    THttpResponse reply;
    reply.Ok = true;
    reply.Status = 200;
    reply.Body = std::move(body);
    reply.ContentType = std::move(type);
    return reply;
}

TEST(CheckReply, BranchesInOrder) {
    // No Ok flag and no status, only a transport error: the message is the label, then ", 原因:",
    // then that error.
    THttpResponse unreachable;
    unreachable.Error = "Couldn't connect to server";
    // A good body behind status 500 still fails. The label here is empty, so the message begins
    // with the separator alone.
    THttpResponse status500 = Reply("{\"msg\":\"成功\",\"data\":{}}");
    status500.Ok = false;
    status500.Status = 500;
    status500.Error = "HTTP status 500";

    // Empty-label refusals stay silent, while labelled ones show msg. A msg holding 存在 is reported
    // behind the fixed prefix 登录失败，, even under an empty label. Success needs a data value that is
    // neither missing nor null: an object comes back as compact JSON and a string as itself.
    const struct {
        const char* Name;
        THttpResponse Reply;
        const char* Error;
        bool Ok;
        const char* Result;
        bool Show;
        const char* Message;
    } cases[] = {
        {"unreachable", unreachable, "登录失败", false, "", true,
         "登录失败, 原因:Couldn't connect to server"},
        {"error status", status500, "", false, "", true, ", 原因:HTTP status 500"},
        {"empty body", Reply(""), "登录失败", false, "", false, ""},
        {"html page", Reply("<html>维护</html>", "text/html"), "登录失败", false, "", true,
         "连接服务器失败."},
        {"exists wins over success", Reply(R"({"msg":"账号不存在,登录成功","data":{}})"), "", false,
         "", true, "登录失败，账号不存在,登录成功"},
        {"success object", Reply(R"({"msg":"登录成功","data":{"user_id":"1"}})"), "登录失败", true,
         R"({"user_id":"1"})", false, ""},
        {"success text", Reply(R"({"msg":"成功","data":"abc"})"), "x", true, "abc", false, ""},
        {"success without data", Reply(R"({"msg":"成功"})"), "x", false, "", true,
         "获取令牌错误！"},
        {"success with null data", Reply(R"({"msg":"成功","data":null})"), "x", false, "", true,
         "获取令牌错误！"},
        {"refusal, silent", Reply(R"({"msg":"密码错误"})"), "", false, "", false, ""},
        {"refusal", Reply(R"({"msg":"密码错误"})"), "登录失败", false, "", true, "密码错误"},
        {"no msg", Reply(R"({"code":1})"), "登录失败", false, "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAccountSession session;
        // No credential is held in a fresh session, so nothing here silences a refusal.
        const TReplyOutcome outcome = CheckReply(c.Reply, c.Error, session);
        EXPECT_EQ(outcome.Ok, c.Ok);
        EXPECT_EQ(outcome.ResultStr, c.Result);
        EXPECT_EQ(outcome.ShowMessage, c.Show);
        EXPECT_EQ(outcome.Message, c.Message);
    }
}

// A proxy's or a verbose service's page as the message: the box shows its start, never a box
// taller than the screen, and never half a character.
TEST(CheckReply, ALongMessageIsCutForTheBox) {
    // Two ASCII bytes, then 20000 three-byte characters, about 60 KB, far past the 1024-byte cap.
    std::string message = "ab";
    for (int i = 0; i < 20000; ++i)
        message += "错";
    TAccountSession session;
    const TReplyOutcome refused =
        CheckReply(Reply(R"({"msg":")" + message + R"("})"), "登录失败", session);
    ASSERT_TRUE(refused.ShowMessage);
    // At most 1024 bytes of text plus the three-byte UTF-8 ellipsis.
    EXPECT_LE(refused.Message.size(), 1024u + 3u);
    EXPECT_TRUE(refused.Message.ends_with("…"));
    EXPECT_EQ(message.compare(0, refused.Message.size() - 3, refused.Message, 0,
                              refused.Message.size() - 3),
              0);
    // Without the ellipsis and the two-byte "ab", the rest is whole three-byte characters, so the
    // cut never splits one.
    EXPECT_EQ((refused.Message.size() - 3 - 2) % 3, 0u);

    const TReplyOutcome exists =
        CheckReply(Reply(R"({"msg":"存在)" + message + R"("})"), "登录失败", session);
    // The 存在 branch is cut the same way, with its fixed prefix counted inside the bound.
    EXPECT_TRUE(exists.Message.starts_with("登录失败，存在ab错"));
    EXPECT_LE(exists.Message.size(), 1024u + 3u);
}

// "msg" and "data" are turned back into text once per level: a reply nested this deep took the
// launcher down with a stack overflow.
TEST(CheckReply, AReplyNestedPastAnyRealOneIsUnreadable) {
    // 100000 brackets deep, placed first as msg and then as data; both read as an unreadable
    // reply.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& body :
         {R"({"msg":)" + deep + "}", R"({"msg":"成功","data":)" + deep + "}"}) {
        TAccountSession session;
        const TReplyOutcome outcome = CheckReply(Reply(body), "登录失败", session);
        EXPECT_FALSE(outcome.Ok);
        EXPECT_EQ(outcome.Message, "连接服务器失败.");
    }
}

TEST(CheckReply, AHeldCredentialSilencesOneRefusal) {
    TAccountSession session;
    // With both fields set, the first refusal clears them and stays silent, so the same refusal a
    // second time is shown.
    session.login_credential = "cred";
    session.credential_account = "acc";
    const THttpResponse refusal = Reply(R"({"msg":"验证码错误"})");
    TReplyOutcome first = CheckReply(refusal, "手机验证码", session);
    EXPECT_FALSE(first.ShowMessage);
    EXPECT_TRUE(session.login_credential.empty());
    EXPECT_TRUE(session.credential_account.empty());
    TReplyOutcome second = CheckReply(refusal, "手机验证码", session);
    EXPECT_TRUE(second.ShowMessage);
    EXPECT_EQ(second.Message, "验证码错误");
}

TEST(CheckReply, DecodesTheCharsetTheContentTypeNames) {
    // "成功" in GBK.
    const std::string gbk = "{\"msg\":\"\xB3\xC9\xB9\xA6\",\"data\":\"x\"}";
    TAccountSession session;
    EXPECT_TRUE(CheckReply(Reply(gbk, "application/json; charset=GBK"), "x", session).Ok);
    // With no charset named, the body is read as UTF-8.
    EXPECT_TRUE(
        CheckReply(Reply(R"({"msg":"成功","data":"x"})", "application/json"), "x", session).Ok);
}

} // namespace
} // namespace tarn
