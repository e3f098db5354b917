/*
 * Tests HttpGet and HttpPost against a loopback server, built anew for each fixture test, whose
 * routes each stage one server behaviour: plain bodies, error statuses, redirect chains, sized and
 * chunked bodies, stalls, trickles and echoes. Each test sets fields of THttpOptions and checks
 * the THttpResponse fields Ok, Status, Body, Error, Aborted and TooLarge. The /slow and /stall
 * handlers block on a condition variable that the fixture's destructor releases before stopping
 * the server. Two tests run without the fixture: refused or malformed addresses, and an untrusted
 * TLS certificate.
 */
#include "net/HttpClient.h"

#include "support/LoopbackServer.h"
#include "support/TestSocket.h"
#include "support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace tarn {
namespace {

// A loopback server on a free port, serving from its own thread for the test's lifetime.
class HttpClientTest : public ::testing::Test {
protected:
    // Every route is registered before FLoopback.Start at the end of the constructor; handlers run
    // on the server's threads.
    HttpClientTest() {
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
            // matches[1] is the route's digit group. /hop/2 redirects to /hop/1, then to /hop/0,
            // which answers: two redirects.
            const int left = std::stoi(req.matches[1]);
            if (left == 0)
                res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/hop/" + std::to_string(left - 1));
        });
        FServer.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
            // Redirects to whatever the target parameter names, so a test can point a redirect at
            // any scheme.
            res.set_redirect(req.get_param_value("target"));
        });
        FServer.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // Exactly N bytes, with a declared Content-Length.
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        // No Content-Length: the size is only known as the body arrives. Chunks of 8 bytes up to
        // 4 KB, each one send of its own: a socket call costs far more under wine than on Linux,
        // and 8-byte chunks alone would make a body of some hundred KB outlast the timeout.
        FServer.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t size = std::stoul(req.matches[1]);
            res.set_chunked_content_provider("text/plain", [size](size_t, httplib::DataSink& sink) {
                const std::string piece(4096, 'x');
                // Chunk sizes double from 8 up to 4096, and the last is trimmed to what is left.
                // For size 17: 8 bytes, then min(16, 9) = 9, then sent is 24 and the loop ends. A
                // failed write ends the provider with false.
                for (size_t sent = 0, chunk = 8; sent < size;
                     sent += chunk, chunk = std::min<size_t>(chunk * 2, piece.size()))
                    if (!sink.write(piece.data(), std::min(chunk, size - sent)))
                        return false;
                sink.done();
                return true;
            });
        });
        // Answers only once the test lets it go, bounded so a failing test cannot hang here.
        FServer.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(FSlowMutex);
            // Answers once FReleased is set or 30 seconds pass, whichever comes first.
            FSlowReleased.wait_for(lock, std::chrono::seconds(30), [this] { return FReleased; });
            res.set_content("late", "text/plain");
        });
        // Echoes what arrived, one line per part, so that tests see the request as sent.
        FServer.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
        });
        FServer.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            // Each header's value and how many times it arrived, so a test can tell a replaced
            // default from a header sent twice.
            std::string seen;
            for (const char* name : {"User-Agent", "Cache-Control", "Pragma", "X-Probe"})
                seen += std::string(name) + "=" + req.get_header_value(name) + "|" +
                        std::to_string(req.get_header_value_count(name)) + "\n";
            res.set_content(seen, "text/plain");
        });
        FServer.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // Any status the path names, with a body naming it: /status/401 gives "page 401", 8
            // bytes.
            res.status = std::stoi(req.matches[1]);
            res.set_content("page " + std::string(req.matches[1]), "text/html");
        });
        FServer.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            // A redirect that also carries a page of its own, to show which body a followed
            // redirect keeps.
            res.set_redirect("/text");
            res.set_content("moved page", "text/html");
        });
        // Ten bytes a second, 60 in all: slow, but never quite silent.
        FServer.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "text/plain", [](size_t offset, httplib::DataSink& sink) {
                    // offset counts bytes already sent. One byte every 100 ms is ten a second, so
                    // the 60 bytes take about six seconds.
                    if (offset >= 60) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    return sink.write("x", 1);
                });
        });
        // A few bytes, then silence until the test ends.
        FServer.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                // Four bytes, then the connection stays open without data until release or 30
                // seconds.
                sink.write("xxxx", 4);
                std::unique_lock lock(FSlowMutex);
                FSlowReleased.wait_for(lock, std::chrono::seconds(30),
                                       [this] { return FReleased; });
                sink.done();
                return true;
            });
        });
        FLoopback.Start();
    }

    // Releases the /slow and /stall handlers before stopping, so they return at once rather than
    // at their 30-second bound.
    ~HttpClientTest() override {
        {
            // Set under the mutex, so a handler between testing the predicate and waiting cannot
            // miss the notify.
            std::lock_guard lock(FSlowMutex);
            FReleased = true;
        }
        FSlowReleased.notify_all();
        FLoopback.Stop();
    }

    std::string Url(const std::string& path) const { return FLoopback.Url(path); }

    test::TLoopbackServer FLoopback;
    // A reference into FLoopback, which must therefore be declared first: members are initialised
    // in declaration order.
    httplib::Server& FServer = FLoopback.Server;
    std::mutex FSlowMutex;
    std::condition_variable FSlowReleased;
    // Guarded by FSlowMutex; it is read by the wait predicates of /slow and /stall.
    bool FReleased = false;
};

TEST_F(HttpClientTest, ReturnsBodyStatusAndContentType) {
    // Under the default rule, Ok needs a 2xx status, and Error stays empty on success.
    THttpResponse r = HttpGet(Url("/text"));
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "hello");
    EXPECT_EQ(r.ContentType, "text/plain; charset=utf-8");
    EXPECT_EQ(r.Error, "");

    // 204 carries no body, and an empty body is still Ok.
    r = HttpGet(Url("/empty"));
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Status, 204);
    EXPECT_EQ(r.Body, "");
}

TEST_F(HttpClientTest, StatusOutsideTwoHundredsIsNotOkButKeepsTheAnswer) {
    // /nowhere has no route, so the server's own 404 comes with an empty body.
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
        // The Error text must name the status, and the body the server sent is kept even though Ok
        // is false.
        EXPECT_NE(r.Error.find(std::to_string(c.Status)), std::string::npos) << r.Error;
        EXPECT_EQ(r.Body, c.Body) << c.Path;
    }
}

TEST_F(HttpClientTest, FollowsRedirectsUpToTheLimit) {
    // MaxRedirects counts redirects: 5 hops pass under a limit of 5 and 6 fail. On failure Body is
    // empty rather than holding the last redirect's page.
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

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreReachableDirectlyOrByRedirect) {
    test::TTempFolder folder;
    const std::string secret = folder / "secret.txt";
    test::WriteFile(secret, "local file");
    // The ftp, dict and gopher targets point at the live loopback port, so only the scheme stands
    // between them and an answer.
    const std::string targets[] = {
        "file://" + secret,
        "FILE://" + secret,
        "ftp://127.0.0.1:" + std::to_string(FLoopback.Port()) + "/",
        "dict://127.0.0.1:" + std::to_string(FLoopback.Port()) + "/",
        "gopher://127.0.0.1:" + std::to_string(FLoopback.Port()) + "/",
    };
    for (const auto& target : targets) {
        THttpResponse direct = HttpGet(target);
        EXPECT_FALSE(direct.Ok) << target;
        EXPECT_EQ(direct.Body, "") << target;
        EXPECT_FALSE(direct.Error.empty()) << target;

        // The same targets are also reached through a redirect from /to, which must be refused as
        // the direct request is. The target is query-encoded so it stays one parameter.
        THttpResponse redirected =
            HttpGet(Url("/to?target=" + httplib::detail::encode_query_param(target)));
        EXPECT_FALSE(redirected.Ok) << target;
        EXPECT_EQ(redirected.Body, "") << target;
        EXPECT_FALSE(redirected.Error.empty()) << target;
    }
}

TEST_F(HttpClientTest, BodiesOverTheLimitAreRefusedWhetherDeclaredOrNot) {
    // /bytes declares its length and /chunked does not. Either way a body of exactly the limit
    // passes and one byte more fails. A limit of zero lets only an empty body through.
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
            // Each passing case sends exactly Limit bytes, so Limit doubles as the expected size.
            EXPECT_EQ(r.Body.size(), c.Limit) << c.Path;
        } else {
            EXPECT_EQ(r.Body, "") << c.Path;
            EXPECT_NE(r.Error.find("larger than " + std::to_string(c.Limit)), std::string::npos)
                << r.Error;
        }
    }
}

TEST_F(HttpClientTest, ASlowServerRunsIntoTheTimeout) {
    THttpOptions options;
    // 200 ms against a handler that holds its answer until teardown or 30 seconds.
    options.TimeoutMs = 200;
    THttpResponse r = HttpGet(Url("/slow"), options);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Body, "");
    EXPECT_NE(r.Error.find("timed out"), std::string::npos) << r.Error;
}

TEST_F(HttpClientTest, SeveralThreadsMayFetchAtOnce) {
    // Six threads each follow two redirects at once. Each writes only its own slot, so results
    // needs no lock.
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

TEST_F(HttpClientTest, PostSendsTheFormBodyUnchanged) {
    // An empty body, an escaped form, a zero byte (its length is given so the string is not cut
    // there) and 8000 bytes.
    const std::string bodies[] = {
        "", "account=a%20b&sign=0f3e", std::string("with\0zero", 9),
        std::string(8000, 'f'), // past the size at which curl asks for 100-continue
    };
    for (const auto& body : bodies) {
        // The echo's first line is the Content-Type, so the client must label a form body
        // application/x-www-form-urlencoded.
        THttpResponse r = HttpPost(Url("/echo"), body);
        EXPECT_TRUE(r.Ok) << r.Error;
        // Compared as a Boolean, so that a failure does not print the long body.
        EXPECT_TRUE(r.Body == "application/x-www-form-urlencoded\n" + body)
            << body.size() << " bytes sent, " << r.Body.size() << " echoed: " << r.Error;
    }
}

TEST_F(HttpClientTest, RequestHeadersArriveAndReplaceTheLibraryDefaults) {
    THttpOptions options;
    options.Headers = {"User-Agent: Tester/1.0", "Cache-Control: no-cache", "Pragma: no-cache",
                       "X-Probe: a=b, c"};
    THttpResponse r = HttpGet(Url("/headers"), options);
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Body, "User-Agent=Tester/1.0|1\n"
                      "Cache-Control=no-cache|1\n"
                      "Pragma=no-cache|1\n"
                      "X-Probe=a=b, c|1\n");
}

TEST_F(HttpClientTest, FailRuleDecidesWhichStatusesComplete) {
    // frNotSuccess accepts only 2xx. Under frErrorStatus the table expects 302, 401 and 407 to
    // complete, and 400, 403, 404, 500 and 503 to fail.
    const struct {
        long Status;
        bool OkByDefault;
        bool OkAsList;
    } cases[] = {
        {200, true, true},   {204, true, true},   {302, false, true},  {400, false, false},
        {401, false, true},  {403, false, false}, {404, false, false}, {407, false, true},
        {500, false, false}, {503, false, false},
    };
    for (const auto& c : cases) {
        const std::string path = "/status/" + std::to_string(c.Status);
        THttpOptions options;
        // Redirects are not followed, so 302 comes back as itself.
        options.FollowRedirects = false;
        for (THttpFailRule rule : {THttpFailRule::frNotSuccess, THttpFailRule::frErrorStatus}) {
            options.FailOnStatus = rule;
            const bool expected = rule == THttpFailRule::frNotSuccess ? c.OkByDefault : c.OkAsList;
            THttpResponse r = HttpGet(Url(path), options);
            EXPECT_EQ(r.Ok, expected) << path << " rule " << static_cast<int>(rule);
            EXPECT_EQ(r.Status, c.Status) << path;
            // Error is empty exactly when the response counts as Ok.
            EXPECT_EQ(r.Error.empty(), expected) << path << ": " << r.Error;
            // 204 carries no body, so it is left out of the body check.
            if (c.Status != 204) {
                EXPECT_EQ(r.Body, "page " + std::to_string(c.Status)) << path;
            }
        }
    }
}

TEST_F(HttpClientTest, RedirectsFollowOnlyWhenAsked) {
    THttpResponse followed = HttpGet(Url("/moved"));
    EXPECT_TRUE(followed.Ok) << followed.Error;
    EXPECT_EQ(followed.Status, 200);
    EXPECT_EQ(followed.Body, "hello"); // the redirect's own page is not part of the body

    THttpOptions options;
    options.FollowRedirects = false;
    // Without following, the 302 is the answer: not Ok under the default rule, and with its own
    // page kept.
    THttpResponse kept = HttpGet(Url("/moved"), options);
    EXPECT_FALSE(kept.Ok);
    EXPECT_EQ(kept.Status, 302);
    EXPECT_EQ(kept.Body, "moved page");
}

TEST_F(HttpClientTest, SinkTakesTheBodyOfAcceptedResponsesOnly) {
    // The sink gets the body only of an accepted response. A followed /moved sinks "hello", 5
    // bytes. A rejected one keeps its 8-byte "page N" in Body, and the sink is never called.
    const struct {
        const char* Path;
        THttpFailRule Rule;
        bool ToSink;
        size_t Size;
    } cases[] = {
        {"/bytes/100000", THttpFailRule::frNotSuccess, true, 100000},
        {"/chunked/100000", THttpFailRule::frNotSuccess, true, 100000},
        {"/moved", THttpFailRule::frNotSuccess, true, 5},
        {"/status/404", THttpFailRule::frNotSuccess, false, 8},
        {"/status/401", THttpFailRule::frNotSuccess, false, 8},
        {"/status/401", THttpFailRule::frErrorStatus, true, 8},
    };
    for (const auto& c : cases) {
        std::string received;
        size_t chunks = 0;
        THttpOptions options;
        options.FailOnStatus = c.Rule;
        options.MaxBodyBytes = 16; // the sink is not bound by the in-memory limit
        options.BodySink = [&](std::string_view chunk) {
            received += chunk;
            ++chunks;
            return true;
        };
        THttpResponse r = HttpGet(Url(c.Path), options);
        EXPECT_FALSE(r.Aborted) << c.Path;
        if (c.ToSink) {
            EXPECT_TRUE(r.Ok) << c.Path << ": " << r.Error;
            EXPECT_EQ(received.size(), c.Size) << c.Path;
            EXPECT_EQ(r.Body, "") << c.Path;
        } else {
            EXPECT_FALSE(r.Ok) << c.Path;
            EXPECT_EQ(chunks, 0u) << c.Path;
            EXPECT_EQ(r.Body.size(), c.Size) << c.Path;
        }
    }
}

TEST_F(HttpClientTest, SinkOrProgressReturningFalseAbortsTheTransfer) {
    size_t sinkCalls = 0;
    THttpOptions bySink;
    // True on the first call and false on the second, so exactly two calls happen before the
    // abort.
    bySink.BodySink = [&](std::string_view) { return ++sinkCalls < 2; };
    THttpOptions byProgress;
    // Stops once 1000 or more bytes are reported, far short of the 1000000-byte body.
    byProgress.OnProgress = [](uint64_t done, uint64_t) { return done < 1000; };

    // Either way of stopping must leave Aborted set, Ok false, Body empty and an Error message.
    for (const THttpOptions* options : {&bySink, &byProgress}) {
        THttpResponse r = HttpGet(Url("/chunked/1000000"), *options);
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Aborted);
        EXPECT_EQ(r.Body, "");
        EXPECT_FALSE(r.Error.empty());
    }
    EXPECT_EQ(sinkCalls, 2u);
}

TEST_F(HttpClientTest, ProgressCountsUpToTheAnnouncedTotal) {
    // done must reach 300000 and never go down. The last total is the declared length for /bytes
    // and 0 for /chunked, which declares none.
    const struct {
        const char* Path;
        uint64_t Total; // what the last report announces
    } cases[] = {
        {"/bytes/300000", 300000}, {"/chunked/300000", 0}, // no length announced
    };
    for (const auto& c : cases) {
        std::vector<std::pair<uint64_t, uint64_t>> reports;
        THttpOptions options;
        // A limit equal to the body's size lets it through, since exactly the limit passes.
        options.MaxBodyBytes = 300000;
        options.OnProgress = [&](uint64_t done, uint64_t total) {
            reports.emplace_back(done, total);
            return true;
        };
        THttpResponse r = HttpGet(Url(c.Path), options);
        EXPECT_TRUE(r.Ok) << r.Error;
        ASSERT_FALSE(reports.empty()) << c.Path;
        EXPECT_EQ(reports.back(), std::make_pair(uint64_t{300000}, c.Total)) << c.Path;
        for (size_t i = 1; i < reports.size(); ++i)
            EXPECT_LE(reports[i - 1].first, reports[i].first) << c.Path;
    }
}

TEST_F(HttpClientTest, AStalledTransferEndsEvenWithoutAnOverallLimit) {
    THttpOptions options;
    // With no overall limit, only the low-speed check can end the transfer.
    options.TimeoutMs = 0;
    // curl averages the speed over a few seconds; a higher floor keeps the wait at one second.
    options.LowSpeedBytes = 100;
    options.LowSpeedSeconds = 1;
    // /stall sends four bytes and then nothing. Falling below 100 bytes a second for a second
    // fails the transfer without Aborted, since no callback stopped it.
    THttpResponse r = HttpGet(Url("/stall"), options);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Aborted);
    EXPECT_EQ(r.Body, "");
    EXPECT_FALSE(r.Error.empty());
}

// A service that trickles a few bytes a second is slower than the floor every transfer has,
// with no overall limit and whether the body goes to memory or to a sink.
TEST_F(HttpClientTest, ATrickleBelowTheFloorCountsAsStalled) {
    THttpOptions toMemory;
    toMemory.TimeoutMs = 0;
    // Only the duration is set. The test expects the default byte floor to lie above the trickle's
    // ten bytes a second.
    toMemory.LowSpeedSeconds = 2;
    THttpOptions toSink = toMemory;
    // The sink accepts everything, so any failure must come from the speed check.
    toSink.BodySink = [](std::string_view) { return true; };
    for (const THttpOptions* options : {&toMemory, &toSink}) {
        THttpResponse r = HttpGet(Url("/trickle"), *options);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Aborted);
        EXPECT_NE(r.Error.find("slow"), std::string::npos) << r.Error;
    }
}

// A sink takes no more than its limit: a body announcing more is refused before its first
// byte, one without a length once it passes the limit.
TEST_F(HttpClientTest, ASinkBodyOverItsLimitIsRefused) {
    const struct {
        // With MaxSinkBytes 1000, /bytes/100000 declares its size and is refused before any byte,
        // so 0 are sunk. /chunked/100000 declares none, so up to 1000 bytes may reach the sink
        // first.
        const char* Path;
        size_t Sunk; // bytes the sink received
        bool Ok;
    } cases[] = {
        {"/bytes/1000", 1000, true},
        {"/chunked/1000", 1000, true},
        {"/bytes/100000", 0, false},
        {"/chunked/100000", 1000, false},
    };
    for (const auto& c : cases) {
        size_t sunk = 0;
        THttpOptions options;
        options.MaxSinkBytes = 1000;
        options.BodySink = [&](std::string_view chunk) {
            sunk += chunk.size();
            return true;
        };
        THttpResponse r = HttpGet(Url(c.Path), options);
        EXPECT_EQ(r.Ok, c.Ok) << c.Path << ": " << r.Error;
        // TooLarge marks exactly the refused cases.
        EXPECT_EQ(r.TooLarge, !c.Ok) << c.Path;
        EXPECT_LE(sunk, c.Sunk) << c.Path;
        if (c.Ok) {
            EXPECT_EQ(sunk, c.Sunk) << c.Path;
        } else {
            EXPECT_NE(r.Error.find("larger than 1000"), std::string::npos) << r.Error;
        }
    }
}

TEST(HttpGet, ConnectionRefusedAndMalformedAddressesFail) {
    const test::TRefusedPort port;
    const std::string refused = "http://127.0.0.1:" + std::to_string(port.Port()) + "/";

    // The test expects nothing to accept on the refused port. An empty string, text with no scheme
    // and a scheme with no host all fail before any answer, so Status stays 0.
    for (const std::string& url :
         {refused, std::string(""), std::string("not an address"), std::string("http://")}) {
        THttpResponse r = HttpGet(url);
        EXPECT_FALSE(r.Ok) << url;
        EXPECT_EQ(r.Status, 0) << url;
        EXPECT_FALSE(r.Error.empty()) << url;
    }
}

// A server whose certificate no authority vouches for is not talked to: the answer it would
// give never reaches the caller.
TEST(HttpGet, AnUntrustedCertificateFailsTheTransfer) {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    GTEST_SKIP() << "this build of cpp-httplib has no TLS server";
#else
    test::TTempFolder folder;
    const std::string cert = folder / "cert.pem", key = folder / "key.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                             " -addext subjectAltName=IP:127.0.0.1 -keyout " +
                             key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    // Binds to a free port and serves on its own thread. The loop below waits until the server
    // runs before any client connects.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();

    // A client that skips verification reaches the server, so HttpGet's failure below comes from
    // the certificate check, not from an unreachable server.
    httplib::SSLClient unchecked("127.0.0.1", port);
    unchecked.enable_server_certificate_verification(false);
    const auto reached = unchecked.Get("/");
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->body, "secret"); // the server itself answers

    // HttpGet verifies by default: no body gets through, and the error names the certificate.
    const THttpResponse r = HttpGet("https://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Body, "");
    EXPECT_NE(r.Error.find("certificate"), std::string::npos) << r.Error;
    // stop makes listen_after_bind return, so the serving thread can be joined.
    server.stop();
    serving.join();
#endif
}

} // namespace
} // namespace tarn
