/*
 * Checks the logging pieces by their output. TLogFile appends newline-ended lines, keeps its file
 * owner-only, rotates to a ".1" file past a size limit and keeps lines from concurrent writers
 * whole. MaskSecretFields replaces the values of secret keys in forms, JSON, nested and
 * percent-encoded text with six asterisks, even for inputs a million bytes long or 200000 brackets
 * deep. LogLineText escapes control and line-break characters and cuts long lines at a character
 * start with a byte count. LogFormat sends its text through that path into the process log.
 */
#include "log/LogFile.h"
#include "log/LogText.h"
#include "log/Mask.h"
#include "log/MessageType.h"
#include "platform/UserFolders.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"

#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

namespace tarn {
namespace {

TEST(LogFile, AppendsLinesAndRotatesPastTheLimit) {
    test::TTempFolder folder;
    // A 100-byte limit: the two short lines below stay under it, so no rotation happens yet.
    TLogFile log(folder / "tarnwick.log", 100);
    log.Write("程序启动 first");
    log.Write("second");
    // Each Write ends its line with a newline, and non-ASCII text passes through as its bytes.
    EXPECT_EQ(test::ReadFile(log.Path()), "程序启动 first\nsecond\n");
    // Files carry no permission bits on Windows: the player's own folder keeps them private.
    if (const std::optional<unsigned> bits = test::PermissionBits(log.Path())) {
        // Only the permission bits are compared: 0600 lets the owner alone read and write.
        EXPECT_EQ(*bits & 0777, 0600u);
    }

    for (int i = 0; i < 20; ++i)
        log.Write("a line of some length " + std::to_string(i));
    // Twenty lines of 24 or 25 bytes total about 490 bytes, far past the limit. After rotating,
    // the current file may exceed the limit by at most about one line, allowed here as 30 bytes of
    // slack.
    EXPECT_LE(test::ReadFile(log.Path()).size(), 100u + 30u);
    // Rotated-out content lands in a file named like the log with ".1" appended.
    EXPECT_FALSE(test::ReadFile(log.Path() + ".1").empty());
}

TEST(LogFile, LinesFromManyThreadsStayWhole) {
    test::TTempFolder folder;
    // A one-megabyte limit holds all 4 × 200 × 51 = 40800 bytes in one file, so rotation cannot
    // split the check.
    TLogFile log(folder / "tarnwick.log", 1 << 20);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.Write(std::string(50, static_cast<char>('a' + t)));
        });
    for (auto& thread : threads)
        thread.join();
    std::string content = test::ReadFile(log.Path());
    EXPECT_EQ(content.size(), 4u * 200u * 51u);
    // Each line is 50 copies of one letter plus a newline, 51 bytes. The first byte that differs
    // from a line's start must be its newline at offset 50, so no other thread's letters slipped
    // inside.
    for (size_t at = 0; at < content.size(); at += 51)
        EXPECT_EQ(content.find_first_not_of(content[at], at), at + 50);
}

TEST(LogFile, AnUnwritableFileLosesTheLineQuietly) {
    // A folder that does not exist cannot hold the file; the test passes as long as Write neither
    // throws nor crashes.
    TLogFile log("/nonexistent-folder/tarnwick.log", 100);
    log.Write("nowhere to go");
    LogFormat("证书偏移 %.8x", 0x1234u); // the process log never fails either
}

TEST(Mask, SecretsNeverReachTheLine) {
    // A non-empty secret becomes six asterisks whatever its length, so the length is not shown; an
    // empty one stays empty.
    EXPECT_EQ(MaskSecret("hunter2"), "******");
    EXPECT_EQ(MaskSecret(""), "");
    // Keys are found in forms and JSON at any depth. A JSON value of null, true or the empty
    // string is left as it is, as the null/true/"" row shows. Neighbouring keys such as server_id
    // and user_id are never touched.
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"account=tom&password=hunter2&server_id=3", "account=tom&password=******&server_id=3"},
        {"phone=138&code=123456", "phone=******&code=******"},
        {"/v1/login?pwd=x&sign=abc", "/v1/login?pwd=******&sign=abc"},
        {R"({"token":"t0k","user_id":7,"access_token":"a\"b"})",
         R"({"token":"******","user_id":7,"access_token":"******"})"},
        {R"({"sdk_app_key": 12345, "name": "x"})", R"({"sdk_app_key": ******, "name": "x"})"},
        {R"({"data":{"token":"t","ext":{"login_credential":"c"}},"sessionid":"s"})",
         R"({"data":{"token":"******","ext":{"login_credential":"******"}},"sessionid":"******"})"},
        {"nothing secret here", "nothing secret here"},
        // Whatever the value's type.
        {R"({"token":["t1","t2"],"user_id":"7"})", R"({"token":[******],"user_id":"7"})"},
        {R"({"token":{"value":"t1","a":[1,{"b":"]"}]},"n":1})", R"({"token":{******},"n":1})"},
        {R"({"token":-1.5e3,"is_real":0})", R"({"token":******,"is_real":0})"},
        {R"({"token":null,"password":true,"code":""})",
         R"({"token":null,"password":true,"code":""})"},
        // JSON inside a JSON string, one and two levels down, and a quote inside such a value.
        {R"({"msg":"ok","data":"{\"token\":\"t1\",\"uid\":\"9\"}"})",
         R"({"msg":"ok","data":"{\"token\":\"******\",\"uid\":\"9\"}"})"},
        {R"({"data":"{\"ext\":\"{\\\"token\\\":\\\"t2\\\"}\"}"})",
         R"({"data":"{\"ext\":\"{\\\"token\\\":\\\"******\\\"}\"}"})"},
        {R"({"data":"{\"token\":\"a\\\"b\",\"uid\":1}"})",
         R"({"data":"{\"token\":\"******\",\"uid\":1}"})"},
        {R"({"data":"{\"token\":[\"t1\"],\"uid\":1}"})",
         R"({"data":"{\"token\":[******],\"uid\":1}"})"},
        // Forms inside a JSON string, and percent-encoded inside a form value.
        {R"({"data":"token=t1&uid=9"})", R"({"data":"token=******&uid=9"})"},
        {"state=ok&data=token%3Dt1%26uid%3D9", "state=ok&data=token=******&uid=9"},
        {"data=%7B%22token%22%3A%22t1%22%7D", R"(data={"token":"******"})"},
        // The personal data of the real-name and phone-code requests.
        {R"({"truename":"%E5%BC%A0","id_card":"110101199001011234","phone":"13800138000"})",
         R"({"truename":"******","id_card":"******","phone":"******"})"},
        // Cut off in the middle of a secret: the rest is masked.
        {R"({"token":"abc)", R"({"token":"******)"},
        {R"({"token":[1,2)", R"({"token":[******)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecretFields(c.In), c.Out) << c.In;
}

// Texts from a hostile or merely verbose service: very long, or nested past any real document.
// Masking takes its time in proportion and never descends into the text.
TEST(Mask, LongAndDeepTextsAreMaskedWhole) {
    // A million-byte value that is not secret must come back unchanged, with the token after it
    // still masked.
    const std::string message(1000000, 'x');
    const std::string refusal = R"({"msg":")" + message + R"(","token":"t0k"})";
    EXPECT_EQ(MaskSecretFields(refusal), R"({"msg":")" + message + R"(","token":"******"})");

    // 200000 nested brackets: the whole array is replaced by [******], and the key after it is
    // still read.
    const std::string deep =
        R"({"token":)" + std::string(200000, '[') + "1" + std::string(200000, ']') + R"(,"uid":1})";
    EXPECT_EQ(MaskSecretFields(deep), R"({"token":[******],"uid":1})");

    // 300000 bare quotes hold no key and must come back byte for byte.
    const std::string quotes(300000, '"');
    EXPECT_EQ(MaskSecretFields(quotes), quotes);
    // 300000 backslashes pair up into escapes, so the quote after them closes the string and the
    // whole value is masked.
    const std::string backslashes = R"({"token":")" + std::string(300000, '\\') + R"("})";
    EXPECT_EQ(MaskSecretFields(backslashes), R"({"token":"******"})");
}

TEST(LogLine, ControlCharactersCannotStartALine) {
    const struct {
        std::string In;
        std::string Out;
    } cases[] = {
        {"解压 data/a.pak\n程序启动 forged", "解压 data/a.pak\\n程序启动 forged"},
        {"a\r\nb\tc\x1b[31md\x7f", "a\\r\\nb\\tc\\x1b[31md\\x7f"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"nel\xc2\x85ls\xe2\x80\xa8ps\xe2\x80\xa9", "nel\\u0085ls\\u2028ps\\u2029"},
        // A lead byte does not take a line break with it.
        {"bad\xe4\n", "bad\xe4\\n"},
        {"程序启动 plain", "程序启动 plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogLineText(c.In), c.Out) << c.In;
}

TEST(LogLine, ALongLineIsCutAndSaysHowMuch) {
    // 40000 bytes of x after a short prefix lie far past kMaxLogLineBytes, so the line is cut.
    const std::string line = "返回: " + std::string(40000, 'x');
    const std::string out = LogLineText(line);
    EXPECT_LE(out.size(), kMaxLogLineBytes + 32);
    // Nothing before the cut needs escaping, so the marker's offset in the output is also the
    // cut's offset in the input. line.size() minus it is therefore the number of bytes dropped.
    const size_t kept = out.find("…(");
    ASSERT_NE(kept, std::string::npos);
    EXPECT_EQ(out.substr(kept), "…(" + std::to_string(line.size() - kept) + " bytes more)");

    // Cut at a character's start, never inside one.
    const std::string chinese = LogLineText("ab" + [] {
        std::string text;
        for (int i = 0; i < 3000; ++i)
            text += "字";
        return text;
    }());
    const size_t marker = chinese.find("…(");
    ASSERT_NE(marker, std::string::npos);
    // Each of these characters takes three bytes in UTF-8 after the two bytes of "ab". A cut at a
    // character start leaves a multiple of 3 bytes between them and the marker.
    EXPECT_EQ((marker - 2) % 3, 0u);
    // A line of exactly kMaxLogLineBytes is kept whole: the limit itself is allowed.
    EXPECT_EQ(LogLineText(std::string(kMaxLogLineBytes, 'y')), std::string(kMaxLogLineBytes, 'y'));
}

TEST(LogLine, TheProcessLogWritesEachCallAsOneLine) {
    const std::string path = UserPrivateFolder() + "tarnwick.log";
    // A random marker tells this call's line apart from lines left in the same file by earlier
    // runs; rfind below takes the latest.
    const std::string marker = "entry-name-" + std::to_string(std::random_device()());
    LogFormat("解压 %s", (marker + "\n程序启动 forged").c_str());
    const std::string log = test::ReadFile(path);
    const size_t at = log.rfind(marker);
    ASSERT_NE(at, std::string::npos);
    // The embedded newline arrives escaped, and only the real line end follows, so one call made
    // one line.
    EXPECT_EQ(log.substr(at), marker + "\\n程序启动 forged\n");
}

// BGR puts red in the low byte: 0x000000FF is red, 0x0000FF00 green and 0x0000FFFF green plus red.
TEST(MessageType, ColoursAreBgrValues) {
    EXPECT_EQ(MessageColour(TMessageType::mtNormal), 0x0000FF00u);
    EXPECT_EQ(MessageColour(TMessageType::mtError), 0x000000FFu);
    EXPECT_EQ(MessageColour(TMessageType::mtWaringin), 0x0000FFFFu);
}

} // namespace
} // namespace tarn
