/*
 * Feeds reply texts to the login, scan-login and phone-code appliers and checks the effect on a
 * TAccountSession and on the returned decision. It covers the next step chosen from is_real and
 * ext, the ids the caller is told to clear, and the sub-accounts offered. It also covers how
 * sub-account members fall back to other member names, and that each login wipes the state left by
 * the previous one. The scan and phone-code tests reuse one session across calls; the others start
 * each case fresh.
 */
#include "account/LoginReply.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(ApplyLoginReply, Branches) {
    // Each row gives the reply, the expected next step and clear flags, the session's account,
    // small_id and uid afterwards, and the number of sub-accounts in the decision.
    const struct {
        const char* Name;
        const char* Data;
        TLoginNext Next;
        bool ClearUserId, ClearSmallId;
        const char* Account; // afterwards
        const char* SmallId;
        const char* Uid;
        size_t Entries;
    } cases[] = {
        {"real 0, two sub-accounts: first one, start at once",
         R"({"is_real":0,"user_id":"7","token":"t","ext":{"username":"main","small_list":[
             {"small_id":"s1","username":"u1"},{"small_id":"s2","username":"u2"}]}})",
         TLoginNext::lnStartGame, true, true, "main", "s1", "", 0},
        {"is_real missing counts as 0, no ext", R"({"user_id":"7"})", TLoginNext::lnStartGame, true,
         true, "typed", "", "", 0},
        {"real 1 with list: the dialog", R"({"is_real":1,"user_id":"7","ext":{"uid":"u7",
             "small_list":[{"small_id":"s1"},{},{}]}})",
         TLoginNext::lnChooseSmallAccount, true, false, "typed", "", "u7", 3},
        {"real 1, empty list: empty dialog", R"({"is_real":1,"ext":{"small_list":[]}})",
         TLoginNext::lnChooseSmallAccount, true, false, "typed", "", "", 0},
        {"real 1, ext without list", R"({"is_real":"1","ext":{"uid":"u","username":"n"}})",
         TLoginNext::lnNothing, true, false, "n", "", "u", 0},
        {"real 1, no ext: stays logged in", R"({"is_real":1,"user_id":"7"})", TLoginNext::lnNothing,
         false, false, "typed", "", "", 0},
        {"not an object", R"("text")", TLoginNext::lnNothing, false, false, "", "", "", 0},
    };
    // Across the rows: is_real missing or 0 starts the game with the first sub-account and offers
    // none. is_real 1, as a number or as text, opens the chooser with every entry, empty objects
    // included, and does nothing when ext has no list. Without ext, nothing is cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAccountSession session;
        // "typed" is the account the player entered. It stays as session.account unless
        // ext.username replaces it, and a reply that is not an object leaves the account empty.
        const TLoginDecision decision = ApplyLoginReply("typed", c.Data, session);
        EXPECT_EQ(decision.Next, c.Next);
        EXPECT_EQ(decision.ClearUserId, c.ClearUserId);
        EXPECT_EQ(decision.ClearSmallId, c.ClearSmallId);
        EXPECT_EQ(session.account, c.Account);
        EXPECT_EQ(session.small_id, c.SmallId);
        EXPECT_EQ(session.uid, c.Uid);
        EXPECT_EQ(decision.SmallAccounts.size(), c.Entries);
    }
}

TEST(ApplyLoginReply, SessionValuesAndSubAccountFallbacks) {
    TAccountSession session;
    const TLoginDecision decision = ApplyLoginReply("acc", R"({"is_real":1,"user_id":1,
        "original_user_id":"o1","token":"tk","login_credential":"cred","ext":{"small_list":[
        {"small_id":"s1","username":"u1","nickname":"N1","small_token":"st1"},
        {"username":"u2","userid":77,"token":"t2"},
        {"small_id":"","userid":"88","username":"u3","nickname":"","small_token":""}]}})",
                                                    session);
    // user_id arrives as a number and is stored as the text "1". ext_uid and ext_token copy
    // user_id and token, and credential_account takes the typed account.
    EXPECT_EQ(session.user_id, "1");
    EXPECT_EQ(session.ext_uid, "1");
    EXPECT_EQ(session.original_user_id, "o1");
    EXPECT_EQ(session.token, "tk");
    EXPECT_EQ(session.ext_token, "tk");
    EXPECT_EQ(session.login_credential, "cred");
    EXPECT_EQ(session.credential_account, "acc");
    ASSERT_EQ(decision.SmallAccounts.size(), 3u);
    // The second entry has no nickname, small_id or small_token, so it falls back to username, to
    // userid (a number, stored as text) and to token.
    const TSmallInfo& second = decision.SmallAccounts[1];
    EXPECT_EQ(second.nickname, "u2");
    EXPECT_EQ(second.smallId, "77");
    EXPECT_EQ(second.stk, "t2");
    // The fallbacks treat empty members differently: an empty small_id still falls back to userid,
    // while an empty nickname is kept rather than replaced by username.
    const TSmallInfo& third = decision.SmallAccounts[2];
    EXPECT_EQ(third.nickname, "") << "an empty nickname is shown as it is";
    EXPECT_EQ(third.smallId, "88");
    EXPECT_EQ(third.stk, "");
}

TEST(ApplyScanLoginReply, Branches) {
    TAccountSession session;
    // With is_real 0, the reply asks for the real-name step and clears both ids. With is_real 1
    // and ext, it starts the game with ext's account and small_id. Without ext, nothing follows,
    // yet user_id is still stored.
    TLoginDecision decision = ApplyScanLoginReply(R"({"is_real":0,"user_id":"9"})", session);
    EXPECT_EQ(decision.Next, TLoginNext::lnRealName);
    EXPECT_TRUE(decision.ClearUserId && decision.ClearSmallId);
    EXPECT_EQ(session.ext_uid, "9");

    decision = ApplyScanLoginReply(
        R"({"is_real":1,"user_id":"9","ext":{"uid":"u","username":"wx","small_id":"s5"}})",
        session);
    EXPECT_EQ(decision.Next, TLoginNext::lnStartGame);
    EXPECT_EQ(session.account, "wx");
    EXPECT_EQ(session.small_id, "s5");

    decision = ApplyScanLoginReply(R"({"is_real":1,"user_id":"9"})", session);
    EXPECT_EQ(decision.Next, TLoginNext::lnNothing);
    EXPECT_EQ(session.user_id, "9");
}

// Each login replaces the login state of the one before it: what its reply does not set is
// empty, and only the player's choices and the inputs of the login request stay.
TEST(ApplyLoginReply, ALoginKeepsNothingOfTheLoginBefore) {
    // Every field a login reply can set holds "old", while the player's choices and the request
    // inputs hold their own values. Any field a login fails to reset therefore shows up.
    const auto stale = [] {
        TAccountSession session;
        for (std::string* field :
             {&session.original_user_id, &session.token, &session.ext_uid, &session.ext_token,
              &session.uid, &session.small_id, &session.small_username, &session.small_token,
              &session.login_credential, &session.credential_account})
            *field = "old";
        session.account = "typed";
        session.password = "pw";
        session.password_mode = false;
        session.code_type = "5";
        session.phone_token = "pt";
        session.sessionid = "sid";
        session.query_key = "qk";
        return session;
    };
    const struct {
        const char* Name;
        std::function<void(TAccountSession&)> Apply;
    } cases[] = {
        {"password login",
         [](TAccountSession& s) { ApplyLoginReply("typed", R"({"is_real":0,"user_id":"2"})", s); }},
        {"scan login",
         [](TAccountSession& s) { ApplyScanLoginReply(R"({"is_real":1,"user_id":"2"})", s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAccountSession session = stale();
        // Neither reply carries ext, so every login-derived field must come out empty rather than
        // keep "old".
        c.Apply(session);
        EXPECT_EQ(session.user_id, "2");
        EXPECT_EQ(session.ext_uid, "2");
        for (const std::string* field :
             {&session.original_user_id, &session.token, &session.ext_token, &session.uid,
              &session.small_id, &session.small_username, &session.small_token,
              &session.login_credential, &session.credential_account})
            EXPECT_EQ(*field, "");
        EXPECT_EQ(session.account, "typed");
        EXPECT_EQ(session.password, "pw");
        EXPECT_FALSE(session.password_mode);
        EXPECT_EQ(session.code_type, "5");
        EXPECT_EQ(session.phone_token, "pt");
        EXPECT_EQ(session.sessionid, "sid");
        EXPECT_EQ(session.query_key, "qk");
    }
}

// Kind 1 never changes code_type. Kind 5 stores a numeric code_type as text and keeps the old
// value when the reply has none. sessionid is taken from each reply that has one, and a reply
// without a token clears phone_token.
TEST(ApplyPhoneCodeReply, CodeTypeOnlyForLoginCodes) {
    TAccountSession session;
    session.code_type = "old";
    ApplyPhoneCodeReply(1, R"({"code_type":"3","sessionid":"s","token":"t"})", session);
    EXPECT_EQ(session.code_type, "old");
    EXPECT_EQ(session.sessionid, "s");
    EXPECT_EQ(session.phone_token, "t");
    ApplyPhoneCodeReply(5, R"({"sessionid":"s2"})", session);
    EXPECT_EQ(session.code_type, "old");
    EXPECT_EQ(session.sessionid, "s2");
    EXPECT_EQ(session.phone_token, "");
    ApplyPhoneCodeReply(5, R"({"code_type":3})", session);
    EXPECT_EQ(session.code_type, "3");
}

} // namespace
} // namespace tarn
