#include "net/HttpClient.h"

#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarn {
namespace {

// A loopback server on a free port, serving from its own thread for the test's lifetime.
class HttpGetTest : public ::testing::Test {
protected:
    HttpGetTest() {
        FServer.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain; charset=utf-8");
        });
        FServer.Get("/empty",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        FServer.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such list", "text/plain");
        });
        FServer.Get("/broken",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        // /hop/N redirects to /hop/N-1 and /hop/0 answers, so N is the number of redirects.
        FServer.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0)
                res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/hop/" + std::to_string(left - 1));
        });
        FServer.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("target"));
        });
        FServer.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        // No Content-Length: the size is only known as the body arrives.
        FServer.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t size = std::stoul(req.matches[1]);
            res.set_chunked_content_provider("text/plain", [size](size_t, httplib::DataSink& sink) {
                for (size_t sent = 0; sent < size; sent += 8)
                    if (!sink.write("xxxxxxxx", std::min<size_t>(8, size - sent)))
                        return false;
                sink.done();
                return true;
            });
        });
        // Answers only once the test lets it go, bounded so a failing test cannot hang here.
        FServer.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(FSlowMutex);
            FSlowReleased.wait_for(lock, std::chrono::seconds(30), [this] { return FReleased; });
            res.set_content("late", "text/plain");
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        if (FPort <= 0)
            throw std::runtime_error("cannot bind a loopback port");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so it must run before any test ends.
        while (!FServer.is_running())
            std::this_thread::yield();
    }

    ~HttpGetTest() override {
        {
            std::lock_guard lock(FSlowMutex);
            FReleased = true;
        }
        FSlowReleased.notify_all();
        FServer.stop();
        FThread.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }

    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
    std::mutex FSlowMutex;
    std::condition_variable FSlowReleased;
    bool FReleased = false;
};

TEST_F(HttpGetTest, ReturnsBodyStatusAndContentType) {
    THttpResponse r = HttpGet(Url("/text"));
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "hello");
    EXPECT_EQ(r.ContentType, "text/plain; charset=utf-8");
    EXPECT_EQ(r.Error, "");

    r = HttpGet(Url("/empty"));
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Status, 204);
    EXPECT_EQ(r.Body, "");
}

TEST_F(HttpGetTest, StatusOutsideTwoHundredsIsNotOkButKeepsTheAnswer) {
    const struct {
        const char* Path;
        long Status;
        const char* Body;
    } cases[] = {
        {"/missing", 404, "no such list"},
        {"/nowhere", 404, ""},
        {"/broken", 500, ""},
    };
    for (const auto& c : cases) {
        THttpResponse r = HttpGet(Url(c.Path));
        EXPECT_FALSE(r.Ok) << c.Path;
        EXPECT_EQ(r.Status, c.Status) << c.Path;
        EXPECT_NE(r.Error.find(std::to_string(c.Status)), std::string::npos) << r.Error;
        EXPECT_EQ(r.Body, c.Body) << c.Path;
    }
}

TEST_F(HttpGetTest, FollowsRedirectsUpToTheLimit) {
    const struct {
        int Hops;
        long MaxRedirects;
        bool Ok;
    } cases[] = {
        {0, 0, true},  {3, 5, true},  {5, 5, true},
        {6, 5, false}, {1, 0, false}, {1, -1, false}, // a negative limit is no licence to loop
    };
    for (const auto& c : cases) {
        THttpOptions options;
        options.MaxRedirects = c.MaxRedirects;
        THttpResponse r = HttpGet(Url("/hop/" + std::to_string(c.Hops)), options);
        EXPECT_EQ(r.Ok, c.Ok) << c.Hops << " hops, limit " << c.MaxRedirects << ": " << r.Error;
        if (c.Ok) {
            EXPECT_EQ(r.Body, "arrived");
        } else {
            EXPECT_EQ(r.Body, "");
            EXPECT_FALSE(r.Error.empty());
        }
    }
}

TEST_F(HttpGetTest, OnlyHttpAndHttpsAreReachableDirectlyOrByRedirect) {
    test::TTempFolder folder;
    const std::string secret = folder / "secret.txt";
    test::WriteFile(secret, "local file");
    const std::string targets[] = {
        "file://" + secret,
        "FILE://" + secret,
        "ftp://127.0.0.1:" + std::to_string(FPort) + "/",
        "dict://127.0.0.1:" + std::to_string(FPort) + "/",
        "gopher://127.0.0.1:" + std::to_string(FPort) + "/",
    };
    for (const auto& target : targets) {
        THttpResponse direct = HttpGet(target);
        EXPECT_FALSE(direct.Ok) << target;
        EXPECT_EQ(direct.Body, "") << target;
        EXPECT_FALSE(direct.Error.empty()) << target;

        THttpResponse redirected =
            HttpGet(Url("/to?target=" + httplib::detail::encode_query_param(target)));
        EXPECT_FALSE(redirected.Ok) << target;
        EXPECT_EQ(redirected.Body, "") << target;
        EXPECT_FALSE(redirected.Error.empty()) << target;
    }
}

TEST_F(HttpGetTest, BodiesOverTheLimitAreRefusedWhetherDeclaredOrNot) {
    const struct {
        const char* Path;
        size_t Limit;
        bool Ok;
    } cases[] = {
        {"/bytes/16", 16, true},   {"/bytes/17", 16, false},   {"/bytes/100000", 16, false},
        {"/chunked/16", 16, true}, {"/chunked/17", 16, false}, {"/chunked/100000", 16, false},
        {"/bytes/0", 0, true},     {"/bytes/1", 0, false},
    };
    for (const auto& c : cases) {
        THttpOptions options;
        options.MaxBodyBytes = c.Limit;
        THttpResponse r = HttpGet(Url(c.Path), options);
        EXPECT_EQ(r.Ok, c.Ok) << c.Path << " with limit " << c.Limit << ": " << r.Error;
        if (c.Ok) {
            EXPECT_EQ(r.Body.size(), c.Limit) << c.Path;
        } else {
            EXPECT_EQ(r.Body, "") << c.Path;
            EXPECT_NE(r.Error.find("larger than " + std::to_string(c.Limit)), std::string::npos)
                << r.Error;
        }
    }
}

TEST_F(HttpGetTest, ASlowServerRunsIntoTheTimeout) {
    THttpOptions options;
    options.TimeoutMs = 200;
    THttpResponse r = HttpGet(Url("/slow"), options);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Body, "");
    EXPECT_NE(r.Error.find("timed out"), std::string::npos) << r.Error;
}

TEST_F(HttpGetTest, SeveralThreadsMayFetchAtOnce) {
    std::vector<THttpResponse> results(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = HttpGet(Url("/hop/2")); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& r : results) {
        EXPECT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Body, "arrived");
    }
}

TEST(HttpGet, ConnectionRefusedAndMalformedAddressesFail) {
    // A bound socket that does not listen refuses connections for as long as it is held.
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    for (const std::string& url :
         {refused, std::string(""), std::string("not an address"), std::string("http://")}) {
        THttpResponse r = HttpGet(url);
        EXPECT_FALSE(r.Ok) << url;
        EXPECT_EQ(r.Status, 0) << url;
        EXPECT_FALSE(r.Error.empty()) << url;
    }
    close(sock);
}

} // namespace
} // namespace tarn
