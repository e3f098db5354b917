#include "log/LogFile.h"
#include "log/LogText.h"
#include "log/Mask.h"
#include "log/MessageType.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tarn {
namespace {

TEST(LogFile, AppendsLinesAndRotatesPastTheLimit) {
    test::TTempFolder folder;
    TLogFile log(folder / "tarnwick.log", 100);
    log.Write("程序启动 first");
    log.Write("second");
    EXPECT_EQ(test::ReadFile(log.Path()), "程序启动 first\nsecond\n");
    struct stat info {};
    stat(log.Path().c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    for (int i = 0; i < 20; ++i)
        log.Write("a line of some length " + std::to_string(i));
    EXPECT_LE(test::ReadFile(log.Path()).size(), 100u + 30u);
    EXPECT_FALSE(test::ReadFile(log.Path() + ".1").empty());
}

TEST(LogFile, LinesFromManyThreadsStayWhole) {
    test::TTempFolder folder;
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
    for (size_t at = 0; at < content.size(); at += 51)
        EXPECT_EQ(content.find_first_not_of(content[at], at), at + 50);
}

TEST(LogFile, AnUnwritableFileLosesTheLineQuietly) {
    TLogFile log("/nonexistent-folder/tarnwick.log", 100);
    log.Write("nowhere to go");
    LogFormat("证书偏移 %.8x", 0x1234u); // the process log never fails either
}

TEST(Mask, SecretsNeverReachTheLine) {
    EXPECT_EQ(MaskSecret("hunter2"), "******");
    EXPECT_EQ(MaskSecret(""), "");
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"account=tom&password=hunter2&server_id=3", "account=tom&password=******&server_id=3"},
        {"phone=138&code=123456", "phone=138&code=******"},
        {"/v1/login?pwd=x&sign=abc", "/v1/login?pwd=******&sign=abc"},
        {R"({"token":"t0k","user_id":7,"access_token":"a\"b"})",
         R"({"token":"******","user_id":7,"access_token":"******"})"},
        {R"({"sdk_app_key": 12345, "name": "x"})", R"({"sdk_app_key": ******, "name": "x"})"},
        {R"({"data":{"token":"t","ext":{"login_credential":"c"}},"sessionid":"s"})",
         R"({"data":{"token":"******","ext":{"login_credential":"******"}},"sessionid":"******"})"},
        {"nothing secret here", "nothing secret here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecretFields(c.In), c.Out);
}

TEST(MessageType, ColoursAreBgrValues) {
    EXPECT_EQ(MessageColour(TMessageType::mtNormal), 0x0000FF00u);
    EXPECT_EQ(MessageColour(TMessageType::mtError), 0x000000FFu);
    EXPECT_EQ(MessageColour(TMessageType::mtWaringin), 0x0000FFFFu);
}

} // namespace
} // namespace tarn
