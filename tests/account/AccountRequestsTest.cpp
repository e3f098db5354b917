/*
 * Builds each account request from one fixed fixture and checks what the builders produce. The
 * signed entries are "name=value" texts in sorted order with sign last, and ext is a Base64 JSON
 * block with members specific to each request. A name is percent-encoded on its way into the form
 * body, and log lines mask secrets in both requests and replies. The helpers split entries at
 * their first '=' and decode ext, so a missing or undecodable field fails the test.
 */
#include "account/AccountRequests.h"

#include "account/AccountPost.h"
#include "account/AccountService.h"
#include "account/RequestSigning.h"
#include "config/Base64.h"
#include "config/TextDigest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

// The signing key handed to every builder. The sign check appends it directly, with no separator,
// to the joined entries before hashing.
constexpr char kKey[] = "TESTKEY";

// Short, distinct values in the record and environment make each one easy to find in the output.
// Session stays default unless a test sets it, and tests that change Session call Source again
// afterwards.
struct TSourceFixture {
    TExecutableStructure Record;
    TRequestEnvironment Environment;
    TAccountSession Session;
    TSourceFixture() {
        Record.sPlatform = "pf";
        Record.sCpGameId = "cp";
        Record.sSubject = "sub";
        Record.sGameId = "g1";
        Record.sAgentId = "ag";
        Record.sPlaceId = "pl";
        Record.sPromoteId = "pr";
        Record.sAppName = "Demo";
        Record.sdkAppid = "app";
        Record.sdkAppkey = "appkey";
        Record.sdkChannel = "ch";
        Environment.os = "Debian GNU/Linux 12 ";
        Environment.device_id = "0123456789abcdef0123456789abcdef";
    }
    TFieldSource Source() const { return {Record, 101, Environment, Session}; }
};

// Keeps the text before each entry's first '='. An entry with no '=' makes find return npos, so
// substr returns the whole entry.
std::vector<std::string> Names(const TEntryList& list) {
    std::vector<std::string> names;
    for (const std::string& entry : list)
        names.push_back(entry.substr(0, entry.find('=')));
    return names;
}

// Matches on "name=", so a name that is a prefix of another name cannot match the longer entry. A
// missing name is a non-fatal failure that returns empty, so the test carries on.
std::string Value(const TEntryList& list, const std::string& name) {
    for (const std::string& entry : list)
        if (entry.starts_with(name + "="))
            return entry.substr(name.size() + 1);
    ADD_FAILURE() << "no " << name;
    return {};
}

// The ext entry is Base64 text of a JSON object. value() throws if decoding fails and parse throws
// on bad JSON; either one fails the test.
nlohmann::json Extension(const TAccountRequest& request) {
    return nlohmann::json::parse(Base64Decode(Value(request.Signed, "ext")).value());
}

TEST(AccountRequests, SignedFieldsInSortedOrderWithSignLast) {
    TSourceFixture fixture;
    const TFieldSource source = fixture.Source();
    using TNames = std::vector<std::string>;
    // Each row pairs one builder's request with its path and its expected entry names. The names
    // are in byte order, except sign, which comes last.
    const struct {
        TAccountRequest Request;
        const char* Path;
        TNames Order;
    } cases[] = {
        {LoginRequest(source, "acc", "pw", kKey),
         kLoginPath,
         {"code_type", "cpgameid", "ext", "password", "platform", "subject", "username",
          "yx_extend", "sign"}},
        {PhoneCodeRequest(source, 5, "13800000000", kKey),
         kPhoneCodePath,
         {"cpgameid", "ext", "game_id", "platform", "subject", "yx_extend", "sign"}},
        {ChangePasswdRequest(source, "acc", "n1", "n2", "old", kKey),
         kEditUserPath,
         {"cpgameid", "ext", "platform", "subject", "username", "yx_extend", "sign"}},
        {RealNameRequest(source, "name", "id", "host", "2", kKey),
         kBindNamePath,
         {"cpgameid", "ext", "game_id", "id_card", "platform", "small_id", "subject", "truename",
          "userid", "yx_extend", "sign"}},
        {ThirdLoginUrlRequest(source, kScanLoginQQ, kKey),
         kThirdLoginUrlPath,
         {"agent_id", "cpgameid", "ext", "game_id", "place_id", "platform", "promote_id",
          "server_id", "subject", "third_login_type", "yx_extend", "sign"}},
        {ThirdLoginResultRequest(source, kKey),
         kThirdLoginResultPath,
         {"agent_id", "cpgameid", "ext", "game_id", "platform", "query_key", "server_id", "subject",
          "yx_extend", "sign"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(c.Request.Path, c.Path);
        EXPECT_EQ(Names(c.Request.Signed), c.Order);
        // The common block closes every extension.
        const nlohmann::json ext = Extension(c.Request);
        // These ext members are the same in every request, although the fixture sets neither a
        // width nor an app version. promotion_type is present but empty.
        EXPECT_EQ(ext["os"], "Debian GNU/Linux 12 ");
        EXPECT_EQ(ext["width"], "1024");
        EXPECT_EQ(ext["app_ver"], "23.7.21.0");
        EXPECT_EQ(ext["promotion_type"], "");
        std::string joined;
        // Joins every entry but the last with '&'. With nine entries, i runs from 0 to 7, so the
        // sign entry is left out of the text it signs.
        for (size_t i = 0; i + 1 < c.Request.Signed.size(); ++i)
            joined += (i ? "&" : "") + c.Request.Signed[i];
        EXPECT_EQ(Value(c.Request.Signed, "sign"), Md5Hex(joined + kKey));
    }
}

TEST(AccountRequests, LoginModeAndPhoneToken) {
    TSourceFixture fixture;
    const nlohmann::json password = Extension(LoginRequest(fixture.Source(), "a", "p", kKey));
    EXPECT_EQ(password["event"], "password");
    EXPECT_FALSE(password.contains("token"));

    // Turning password mode off switches the login to the phone form. The changed Session reaches
    // the builder through a fresh Source call.
    fixture.Session.password_mode = false;
    fixture.Session.code_type = "7";
    fixture.Session.phone_token = "ptok";
    const TAccountRequest phone = LoginRequest(fixture.Source(), "a", "123456", kKey);
    EXPECT_EQ(Extension(phone)["event"], "phone");
    EXPECT_EQ(Extension(phone)["token"], "ptok");
    EXPECT_EQ(Value(phone.Signed, "code_type"), "7");
    EXPECT_EQ(Value(phone.Signed, "password"), "123456");
}

TEST(AccountRequests, RequestSpecificExtensionFields) {
    TSourceFixture fixture;
    fixture.Session.ext_uid = "u9";
    fixture.Session.small_id = "s3";
    fixture.Session.token = "tok";
    fixture.Session.sessionid = "sid";
    fixture.Session.account = "acc";
    const TFieldSource source = fixture.Source();

    // The integer kind 1 appears in ext as the text "1", under both type and code_type.
    const nlohmann::json code = Extension(PhoneCodeRequest(source, 1, "138", kKey));
    EXPECT_EQ(code["type"], "1");
    EXPECT_EQ(code["code_type"], "1");
    EXPECT_EQ(code["phone"], "138");

    // Leading and trailing spaces in the new passwords reach ext unchanged.
    const nlohmann::json change =
        Extension(ChangePasswdRequest(source, "acc", " n1", "n2 ", "old", kKey));
    EXPECT_EQ(change["password"], " n1");
    EXPECT_EQ(change["repassword"], "n2 ");
    EXPECT_EQ(change["code"], "old");

    const TAccountRequest real =
        RealNameRequest(source, "\xE5\xBC\xA0\xE4\xB8\x89", "110", "host", "2", kKey);
    // The signed value holds the name's bytes percent-encoded. FormBody encodes that text once
    // more, turning each '%' into %25, as the FormBody check below shows.
    EXPECT_EQ(Value(real.Signed, "truename"), "%E5%BC%A0%E4%B8%89");
    EXPECT_EQ(Value(real.Signed, "userid"), "u9");
    EXPECT_EQ(Value(real.Signed, "small_id"), "s3");
    const nlohmann::json realExt = Extension(real);
    EXPECT_EQ(realExt["device_name"], "host");
    EXPECT_EQ(realExt["equipment_num"], "2");
    EXPECT_EQ(realExt["token"], "tok");
    EXPECT_EQ(realExt["sessionid"], "sid");
    EXPECT_EQ(realExt["username"], "acc");
    EXPECT_EQ(realExt["game_name"], "Demo");
    EXPECT_NE(FormBody(real.Signed).find("truename=%25E5%25BC%25A0%25E4%25B8%2589"),
              std::string::npos);

    EXPECT_EQ(
        Value(ThirdLoginUrlRequest(source, kScanLoginWeChat, kKey).Signed, "third_login_type"),
        "weixin");
    // An unknown kind drops third_login_type, which leaves 11 entries where the ordered
    // ThirdLoginUrlRequest case has 12.
    EXPECT_EQ(Names(ThirdLoginUrlRequest(source, 3, kKey).Signed).size(), 11u)
        << "no login type for an unknown kind";
}

// What the log is given of each request and reply: passwords, codes, tokens and the player's
// personal data (real name, identity-card and phone numbers) are masked in every shape.
TEST(AccountRequests, LogLinesHideSecretsAndPersonalData) {
    // Each secret carries a distinct mark, so any leak shows up as a plain substring of a log
    // line.
    TSourceFixture fixture;
    fixture.Session.token = "tok-secret-9";
    fixture.Session.sessionid = "sid-secret-8";
    fixture.Session.phone_token = "ptok-secret-7";
    const TFieldSource source = fixture.Source();
    // The list also holds the record's app key and the name in both spellings, raw bytes and
    // percent-encoded, so neither spelling may appear.
    const std::vector<std::string> secrets = {
        "Pw-secret-1",        "13912345678",  "tok-secret-9",       "sid-secret-8",
        "ptok-secret-7",      "old-secret-2", "110101199001011234", "\xE5\xBC\xA0\xE4\xB8\x89",
        "%E5%BC%A0%E4%B8%89", "appkey"};
    const struct {
        const char* Name;
        TAccountRequest Request;
    } requests[] = {
        {"login", LoginRequest(source, "tom", "Pw-secret-1", kKey)},
        {"phone code", PhoneCodeRequest(source, 5, "13912345678", kKey)},
        {"password change",
         ChangePasswdRequest(source, "tom", "Pw-secret-1", "Pw-secret-1", "old-secret-2", kKey)},
        {"real name", RealNameRequest(source, "\xE5\xBC\xA0\xE4\xB8\x89", "110101199001011234",
                                      "host", "2", kKey)},
    };
    for (const auto& r : requests) {
        const std::string line = SendLogLine(r.Request.Signed);
        EXPECT_TRUE(line.starts_with("发送: ")) << line;
        for (const std::string& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << r.Name << ": " << line;
    }
    // The user name is not masked; the login line still shows it.
    const std::string tom = SendLogLine(LoginRequest(source, "tom", "Pw-secret-1", kKey).Signed);
    EXPECT_NE(tom.find("username=tom"), std::string::npos) << tom;

    // The same token appears in several shapes: in an array, as JSON text inside a string, in
    // nested objects inside a list, next to a numeric sessionid equal to the phone secret, and in
    // a query-string body.
    const char* replies[] = {
        R"({"msg":"成功","data":{"token":["tok-secret-9"],"user_id":"1"}})",
        R"({"msg":"成功","data":"{\"token\":\"tok-secret-9\",\"user_id\":\"1\"}"})",
        R"({"msg":"成功","data":{"ext":{"small_list":[{"small_token":{"v":"tok-secret-9"}}]}}})",
        R"({"msg":"成功","data":{"sessionid":13912345678,"token":"ptok-secret-7"}})",
        "token=tok-secret-9&user_id=1",
    };
    for (const char* reply : replies) {
        const std::string line = ReplyLogLine(reply);
        EXPECT_TRUE(line.starts_with("返回: ")) << line;
        for (const std::string& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

} // namespace
} // namespace tarn
