/*
 * Starts the real tarn-opsim program on a scenario and exercises its list service, its gates and
 * its checks of the scenario, using the launcher's own signing, sealing and gate-protocol code.
 * The "{http}" placeholder in scenario documents is served as the running process's origin. Gates
 * send a token, check the answer, then send the scripted replies and log what they receive; the
 * tests read that log through the process's printed lines. A scenario that is refused makes
 * TOpsimProcess throw with the program's first printed line, which names the faulty entry.
 */
#include "OpsimProcess.h"
#include "config/Base64.h"
#include "config/SealedText.h"
#include "net/HttpClient.h"
#include "platform/CodePage.h"
#include "serverlist/GateFrame.h"
#include "serverlist/GateHandshake.h"
#include "serverlist/GateReply.h"
#include "serverlist/Signing.h"
#include "support/TestSocket.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

using nlohmann::json;
using test::TOpsimProcess;

// The "{http}" in srvlist is replaced by the service's origin when the list is served, as the
// expected document in ModListIsServedToItsSignedCandidateAddress shows.
const json kModList = {
    {"resVer", "7"},
    {"customData", {{"isEncrypt", 1}}},
    {"modData", {{{"id", "1"}, {"srvlist", "{http}/gsl/auth/server_list_auth"}}}},
};
const json kServerList = {
    {"srvRoot", "demo"},
    {"serverGroup", {{{"tag", 1}, {"name", "电信一区"}}}},
    {"serverData", {{{"tag", 1}, {"srvname", "青龙"}, {"srvip", "127.0.0.1"}, {"port", 7000}}}},
};

// One gateway, one mod list, and one server list served sealed ("encrypt") and one served plain.
// The backups are unsigned: one shares a mod list through sameAs, and the others fail in the ways
// named by "failure". Three gates: one answers with two scripted replies, one refuses connections,
// one closes them.
json Scenario() {
    return {
        {"gateway", {{"path", "/gateway"}, {"data", {"{http}/gsl/main/t/gsl/auth/mod_list_auth"}}}},
        {"modLists", {{"/gsl/main/t/gsl/auth/mod_list_auth", {{"document", kModList}}}}},
        {"serverLists",
         {{"/gsl/auth/server_list_auth", {{"document", kServerList}, {"encrypt", true}}},
          {"/gsl/main/plain/gsl/auth/server_list_auth", {{"document", kServerList}}}}},
        {"backups",
         {{"/backup1/", {{"sameAs", "/gsl/main/t/gsl/auth/mod_list_auth"}}},
          {"/down", {{"document", "{}"}, {"failure", "down"}}},
          {"/broken", {{"document", "{}"}, {"failure", "500"}}},
          {"/html", {{"document", "{}"}, {"failure", "html"}}},
          {"/slow", {{"document", "late"}, {"failure", "slow"}, {"delayMs", 50}}}}},
        {"gates",
         {{"answering",
           {{"replies",
             {{{"ident", 505}, {"recog", 0}}, {{"ident", 509}, {"recog", -2}, {"body", "rest"}}}}}},
          {"refusing", {{"mode", "refuse"}}},
          {"closing", {{"mode", "close"}}}}},
    };
}

class OpsimTest : public ::testing::Test {
protected:
    TOpsimProcess FOpsim{Scenario()};
};

// ---- list service ----

TEST_F(OpsimTest, GatewayAnswersOnlyASignedQueryOfTheCurrentTime) {
    const std::string gateway = FOpsim.Origin() + "/gateway";
    // Signed with SigningClock(), the time the service checks against. The body is the gateway
    // data with "{http}" filled in.
    const THttpResponse good = HttpGet(GatewayQueryAddress(gateway, SigningClock()));
    ASSERT_TRUE(good.Ok) << good.Error;
    EXPECT_EQ(json::parse(good.Body),
              json({{"data", {FOpsim.Origin() + "/gsl/main/t/gsl/auth/mod_list_auth"}}}));

    // Two days back, a query signed for that time must be refused as out of date.
    const int64_t twoDaysAgo = SigningClock() - 2 * 24 * 3600;
    std::string tampered = GatewayQueryAddress(gateway, SigningClock());
    // Flips the lowest bit of the first signature character. Six is the length of "&sign=", so
    // only the signature changes and the query stays well formed.
    tampered[tampered.find("&sign=") + 6] ^= 1;
    // Four refusals: a tampered signature, an old time, no query at all, and a time that is not a
    // number.
    for (const std::string& refused : {tampered, GatewayQueryAddress(gateway, twoDaysAgo), gateway,
                                       gateway + "?time=x&sign=y"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(HttpGet(refused).Status, 403);
    }
}

TEST_F(OpsimTest, ModListIsServedToItsSignedCandidateAddress) {
    const std::string candidate = FOpsim.Origin() + "/gsl/main/t/gsl/auth/mod_list_auth";
    const THttpResponse list =
        HttpGet(SignedListAddress(candidate, kModListServicePath, SigningClock()));
    ASSERT_TRUE(list.Ok) << list.Error;
    json expected = kModList;
    // Served with the placeholder replaced by the process's own origin.
    expected["modData"][0]["srvlist"] = FOpsim.Origin() + "/gsl/auth/server_list_auth";
    EXPECT_EQ(json::parse(list.Body), expected);
    // Signed as a server list, the data value differs and so does the signature.
    EXPECT_EQ(HttpGet(SignedListAddress(candidate, kServerListServicePath, SigningClock())).Status,
              403);
    EXPECT_EQ(HttpGet(candidate).Status, 403);
}

TEST_F(OpsimTest, ServerListsArriveSealedOrPlainAsTheScenarioSays) {
    const THttpResponse sealed = HttpGet(SignedListAddress(
        FOpsim.Origin() + "/gsl/auth/server_list_auth", kServerListServicePath, SigningClock()));
    ASSERT_TRUE(sealed.Ok) << sealed.Error;
    // A sealed list arrives as Base64 text. Decoding gives the sealed image, and opening it gives
    // the document.
    const std::optional<std::string> image = Base64Decode(sealed.Body);
    ASSERT_TRUE(image);
    const std::optional<std::string> opened = OpenSealedText(*image);
    ASSERT_TRUE(opened);
    // Sealed lists carry ANSI bytes.
    EXPECT_EQ(json::parse(AnsiToUtf8(*opened)), kServerList);

    const THttpResponse plain =
        HttpGet(SignedListAddress(FOpsim.Origin() + "/gsl/main/plain/gsl/auth/server_list_auth",
                                  kServerListServicePath, SigningClock()));
    ASSERT_TRUE(plain.Ok) << plain.Error;
    EXPECT_EQ(json::parse(plain.Body), kServerList);
}

TEST_F(OpsimTest, BackupsAreUnsignedAndFailuresAreServedAsAsked) {
    const THttpResponse backup = HttpGet(FOpsim.Origin() + "/backup1/");
    ASSERT_TRUE(backup.Ok) << backup.Error;
    // "/backup1/" is "sameAs" the mod list, so it answers with that document, and without a
    // signature.
    EXPECT_EQ(json::parse(backup.Body)["resVer"], "7");

    const struct {
        const char* Path;
        long Status;
        const char* BodyPart;
    } cases[] = {
        {"/down", 503, ""},     {"/broken", 500, ""},       {"/html", 200, "<html>"},
        {"/slow", 200, "late"}, {"/nothing-here", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const THttpResponse response = HttpGet(FOpsim.Origin() + c.Path);
        EXPECT_EQ(response.Status, c.Status);
        EXPECT_NE(response.Body.find(c.BodyPart), std::string::npos);
    }
    // The delayed answer is logged once served, with its path and status.
    EXPECT_TRUE(FOpsim.SawLine("http GET /slow 200"));
}

// A list kept in a file is read at every request: a change between two requests is served at
// once, sealed like any sealed list; a file that has gone answers 500.
TEST(OpsimListFile, IsReadAtEveryRequest) {
    test::TTempFolder folder;
    const std::string list = folder / "list.json";
    // "{http}" in the file is also filled in at each read, like a document written in the
    // scenario.
    test::WriteFile(list, R"({"srvRoot":"{http}","resVer":"1"})");
    TOpsimProcess opsim(
        json{{"serverLists",
              {{"/gsl/auth/server_list_auth", {{"documentFile", list}, {"encrypt", true}}}}}});
    // Returns the opened document, or, when the body does not decode or open, the HTTP status as a
    // JSON number so a 500 can be compared the same way.
    const auto fetch = [&] {
        const THttpResponse response = HttpGet(SignedListAddress(
            opsim.Origin() + "/gsl/auth/server_list_auth", kServerListServicePath, SigningClock()));
        const std::optional<std::string> image = Base64Decode(response.Body);
        const std::optional<std::string> opened = image ? OpenSealedText(*image) : std::nullopt;
        return opened ? json::parse(AnsiToUtf8(*opened), nullptr, false) : json(response.Status);
    };
    EXPECT_EQ(fetch(), json({{"srvRoot", opsim.Origin()}, {"resVer", "1"}}));
    test::WriteFile(list, R"({"resVer":"2","name":"电信"})");
    EXPECT_EQ(fetch(), json({{"resVer", "2"}, {"name", "电信"}}));
    // With the file gone, the list answers 500 while the process keeps running.
    std::filesystem::remove(list);
    EXPECT_EQ(fetch(), json(500));
}

// ---- gates ----

// A loopback TCP connection that reads whole gate frames.
struct TConnection : test::TTcpConnection {
    using TTcpConnection::TTcpConnection;

    // Reads until text holds a "!".
    std::string ReadFrame() const {
        std::string text;
        // Stops at the first read that contains a "!" or on an empty read, which means the peer
        // closed. Bytes after the "!" in that read stay in the result.
        for (std::string more = Read(); !more.empty(); more = Read())
            if ((text += more).find('!') != std::string::npos)
                break;
        return text;
    }
    // A failed send fails the test. ASSERT_TRUE returns only from Send, so the caller goes on.
    void Send(const std::string& data) const { ASSERT_TRUE(TTcpConnection::Send(data)); }
};

TEST_F(OpsimTest, GateRepliesFollowAnAnsweredHandshake) {
    const TConnection gate(FOpsim.GatePort("answering"));
    ASSERT_TRUE(gate.Connected());
    // The gate's first frame carries its token. AnswerGateToken turns it into the answer, and a
    // wrong answer would close the gate, as GateClosesOnAWrongAnswer shows.
    const std::optional<std::string> answer = AnswerGateToken(gate.ReadFrame());
    ASSERT_TRUE(answer);
    TGateFrameCounter counter;
    // The answer travels in the first frame, numbered by a fresh counter.
    gate.Send(GateFrame(counter.Next(), *answer));

    TGateReceiver receiver;
    std::vector<std::string> messages;
    // Replies can be split or joined across reads, so TGateReceiver reassembles whole messages
    // until both scripted replies have come.
    while (messages.size() < 2) {
        const std::string read = gate.Read();
        ASSERT_FALSE(read.empty()) << "the gate closed after " << messages.size() << " replies";
        for (std::string& message : receiver.Feed(read))
            messages.push_back(std::move(message));
    }
    const TMessageCoder coder;
    const std::optional<TDefaultMessage> taken = ParseGateMessage(coder, messages[0]);
    ASSERT_TRUE(taken);
    // The first reply, ident 505 with recog 0, is shown with the launcher's text for it.
    EXPECT_EQ(DescribeGateReply(*taken).Text,
              "帐号 \"\" 已被其他的玩家使用了。\r请选择其它帐号名注册。");
    const std::optional<TDefaultMessage> locked = ParseGateMessage(coder, messages[1]);
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->Ident, 509);
    EXPECT_EQ(locked->Recog, -2);
    // The scenario's "body" of "rest" comes after the message header.
    EXPECT_TRUE(messages[1].ends_with("rest"));
    EXPECT_TRUE(FOpsim.SawLine("handshake answered (frame digit 0), 2 replies sent"));

    // What comes after the handshake is shown, unprintable bytes escaped.
    gate.Send(std::string("#1hello\n\x01!"));
    EXPECT_TRUE(FOpsim.SawLine("received 10 bytes: #1hello\\x0a\\x01!"));
}

TEST_F(OpsimTest, GateClosesOnAWrongAnswer) {
    const TConnection gate(FOpsim.GatePort("answering"));
    ASSERT_TRUE(gate.Connected());
    ASSERT_FALSE(gate.ReadFrame().empty());
    gate.Send(GateFrame(0, EncodeGateAnswer("not the token")));
    // The gate closes at once on a wrong answer, so the first read is empty.
    EXPECT_EQ(gate.Read(), "");
    EXPECT_TRUE(FOpsim.SawLine("wrong handshake answer; closed"));
}

TEST_F(OpsimTest, RefusingGateRefusesAndClosingGateCloses) {
    // In "refuse" mode the connection is not accepted. In "close" mode it is accepted and then
    // closed, so the read is empty.
    EXPECT_TRUE(TConnection(FOpsim.GatePort("refusing")).Refused());
    const TConnection closing(FOpsim.GatePort("closing"));
    ASSERT_TRUE(closing.Connected());
    EXPECT_EQ(closing.Read(), "");
}

TEST_F(OpsimTest, StopsCleanlyOnSigterm) {
    const TConnection open(FOpsim.GatePort("answering"));
    ASSERT_TRUE(open.Connected());
    // Even with a gate connection still open the program exits with status 0. On failure its
    // printed lines are shown.
    EXPECT_EQ(FOpsim.Stop(), 0) << ::testing::PrintToString(FOpsim.Lines());
}

// ---- scenarios ----

TEST(OpsimScenario, WrongScenariosAreRefusedWithTheirEntry) {
    const struct {
        json Scenario;
        const char* Names;
    } cases[] = {
        {{{"gateways", json::object()}}, "\"gateways\""},
        {{{"backups", {{"no-slash", {{"document", "{}"}}}}}}, "no-slash"},
        {{{"backups", {{"/a", {{"document", "{}"}, {"sameAs", "/b"}}}}}}, "/a"},
        {{{"backups", {{"/a", {{"sameAs", "/missing"}}}}}}, "/missing"},
        {{{"backups", {{"/a", {{"document", "{}"}, {"documentFile", "a.json"}}}}}}, "/a"},
        {{{"backups", {{"/a", {{"documentFile", "a.json"}}}, {"/b", {{"sameAs", "/a"}}}}}},
         "\"/b\".sameAs"},
        {{{"backups", {{"/a", {{"document", "{}"}, {"failure", "slowly"}}}}}}, "failure"},
        {{{"gates", {{"g", {{"mode", "sometimes"}}}}}}, "mode"},
        {{{"gates", {{"g", {{"replies", {{{"ident", 70000}}}}}}}}}, "ident"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Scenario.dump());
        try {
            // The constructor throws when the first printed line is not the JSON of ports.
            // Reaching the next line means the scenario was accepted.
            TOpsimProcess opsim(c.Scenario);
            ADD_FAILURE() << "the scenario was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.Names), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace tarn
