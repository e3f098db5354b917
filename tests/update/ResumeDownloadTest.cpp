/*
 * Drives DownloadWithResume against a tarn-opsim host whose routes all serve the same 300000
 * bytes, each with one fault, and against a loopback server whose answers break a 1 MiB ceiling.
 * MakePartial first gets a real validator by stopping a slow transfer, then replaces the partial
 * file with a chosen prefix of the content. Each case therefore starts from a known partial state.
 * The target takes the server's bytes only once they are whole. After that, the partial and
 * validator files are gone. A failure keeps or deletes the partial file depending on its cause.
 */
#include "update/ResumeDownload.h"

#include "SmallDisk.h"
#include "opsim/OpsimProcess.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"
#include "update/DownloadSink.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::UpperMd5;
using test::WriteFile;

// A xorshift sequence from a fixed state offset by seed gives the same bytes on every run, and a
// different seed gives different bytes for the changed-file case.
std::string Content(size_t size, int seed) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

constexpr size_t kSize = 300000;
// The /drop route cuts the answer after this many bytes, so a first call leaves 120000 of the
// 300000 bytes.
constexpr int64_t kDropAt = 120000;

// One tarn-opsim download host with a file per fault, all with the same content.
class ResumeDownloadTest : public ::testing::Test {
protected:
    // Every route points at the same package.zip, so a partial file made through one route can be
    // continued through another.
    ResumeDownloadTest() : FContent(Content(kSize, 1)) {
        WriteFile(FServed / "package.zip", FContent);
        nlohmann::json downloads = nlohmann::json::object();
        const auto add = [&](const char* path, nlohmann::json faults) {
            faults["file"] = (FServed / "package.zip");
            downloads[path] = faults;
        };
        add("/plain", nlohmann::json::object());
        add("/ignore", {{"ignoreRanges", true}});
        add("/drop", {{"dropAfter", kDropAt}});
        add("/r416", {{"answer416", true}});
        add("/html", {{"html", true}});
        add("/novalidators", {{"validators", false}});
        // At 100000 bytes a second the 300000-byte file takes about three seconds, long enough for
        // a Stopped check to end it partway.
        add("/slow", {{"rateBytes", 100000}});
        WriteFile(FServed / "small.bin", "twenty bytes of data");
        // The 20-byte file at 4 bytes a second needs five seconds, longer than the stall time that
        // ATrickleCountsAsStalled sets.
        downloads["/trickle"] = {{"file", FServed / "small.bin"}, {"rateBytes", 4}};
        FOpsim = std::make_unique<test::TOpsimProcess>(nlohmann::json{{"downloads", downloads}});
    }

    std::string Url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(FOpsim->HttpPort()) + path;
    }

    // A partial file of the first bytes with the validator a stopped transfer left.
    void MakePartial(const std::string& file, size_t keep) {
        TTransferCounters counters;
        TResumeOptions options;
        // Stopped turns true once any byte is counted, so the call ends early and leaves a
        // validator.
        options.Stopped = [&] { return counters.Position > 0; };
        ASSERT_FALSE(DownloadWithResume(Url("/slow"), file, counters, options).Complete());
        ASSERT_TRUE(fs::exists(ValidatorPath(file)));
        // The kept prefix is taken from the same content the server holds, so a range starting at
        // keep continues the file correctly.
        WriteFile(TDownloadSink::PartialPath(file), FContent.substr(0, keep));
    }

    test::TTempFolder FServed;
    test::TTempFolder FLocal;
    std::string FContent;
    std::unique_ptr<test::TOpsimProcess> FOpsim;
};

TEST_F(ResumeDownloadTest, EveryAnswerEndsInTheServersBytes) {
    struct TCase {
        const char* Name;
        const char* Path;
        size_t Partial;    // bytes on disk before the call (with a validator)
        bool Complete;     // after the first call
        size_t AfterFirst; // bytes on disk after the first call
    };
    const std::vector<TCase> cases = {
        {"206 continues the file", "/plain", 100000, true, kSize},
        {"200 starts it over", "/ignore", 100000, true, kSize},
        {"416 keeps a complete file", "/r416", kSize, true, kSize},
        {"416 on a partial file starts over", "/r416", 5000, true, kSize},
        {"no validator, no range", "/novalidators", 100000, true, kSize},
        {"a dropped connection leaves a partial file", "/drop", 0, false, kDropAt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own file so that nothing left by one case carries into the next.
        const std::string file = FLocal / (std::string(c.Name) + ".zip");
        if (c.Partial > 0)
            MakePartial(file, c.Partial);
        TTransferCounters counters;
        const TResumeOutcome first = DownloadWithResume(Url(c.Path), file, counters);
        EXPECT_EQ(first.Complete(), c.Complete) << first.Error;
        // Only a whole file takes the target's name; until then the bytes wait beside it.
        EXPECT_EQ(fs::exists(file), c.Complete);
        if (!c.Complete) {
            EXPECT_EQ(ReadFile(TDownloadSink::PartialPath(file)), FContent.substr(0, c.AfterFirst));
            // The second call continues from the 120000 kept bytes and must get a 206 partial
            // answer.
            const TResumeOutcome second = DownloadWithResume(Url(c.Path), file, counters);
            EXPECT_TRUE(second.Complete()) << second.Error;
            EXPECT_EQ(second.Status, 206);
        }
        EXPECT_EQ(ReadFile(file), FContent);
        EXPECT_FALSE(fs::exists(TDownloadSink::PartialPath(file)));
        EXPECT_FALSE(fs::exists(ValidatorPath(file)));
        // Position and Total count the whole file, not only the bytes this call brought, so a
        // resumed transfer also ends at 300000.
        EXPECT_EQ(counters.Position, static_cast<int64_t>(kSize));
        EXPECT_EQ(counters.Total, static_cast<int64_t>(kSize));
    }
}

TEST_F(ResumeDownloadTest, AChangedFileIsFetchedAgainFromTheStart) {
    const std::string file = FLocal / "changed.zip";
    MakePartial(file, 100000);
    const std::string changed = Content(kSize + 77, 2);
    // The pause gives the changed file a newer modification time, so the stored validator no
    // longer matches. The call then gets 200 and the whole 300077 bytes instead of continuing the
    // old prefix.
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a newer modification time
    WriteFile(FServed / "package.zip", changed);
    TTransferCounters counters;
    const TResumeOutcome outcome = DownloadWithResume(Url("/plain"), file, counters);
    EXPECT_TRUE(outcome.Complete()) << outcome.Error;
    EXPECT_EQ(outcome.Status, 200);
    EXPECT_EQ(ReadFile(file), changed);
}

TEST_F(ResumeDownloadTest, AnErrorPageNeverReachesTheFile) {
    const std::string file = FLocal / "html.zip";
    MakePartial(file, 1000);
    TTransferCounters counters;
    const TResumeOutcome outcome = DownloadWithResume(Url("/html"), file, counters);
    EXPECT_EQ(outcome.Result, TResumeResult::rrFailed);
    // The /html route answers with a page under status 502; the 1000 kept bytes must stay
    // untouched and no target may appear.
    EXPECT_EQ(outcome.Status, 502);
    EXPECT_EQ(ReadFile(TDownloadSink::PartialPath(file)), FContent.substr(0, 1000));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ResumeDownloadTest, StoppingKeepsAPartialFileThatTheNextCallContinues) {
    const std::string file = FLocal / "stopped.zip";
    TTransferCounters counters;
    TResumeOptions options;
    options.Stopped = [&] { return counters.Position > 0; };
    const TResumeOutcome stopped = DownloadWithResume(Url("/slow"), file, counters, options);
    EXPECT_EQ(stopped.Result, TResumeResult::rrStopped);
    const std::string partial = TDownloadSink::PartialPath(file);
    const size_t kept = fs::file_size(partial);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, kSize);
    EXPECT_EQ(ReadFile(partial), FContent.substr(0, kept));
    EXPECT_TRUE(fs::exists(ValidatorPath(file)));

    // /plain serves the same content as /slow, so the validator left by the stopped call still
    // matches and the answer is 206.
    const TResumeOutcome resumed = DownloadWithResume(Url("/plain"), file, counters);
    EXPECT_TRUE(resumed.Complete()) << resumed.Error;
    EXPECT_EQ(resumed.Status, 206);
    EXPECT_EQ(ReadFile(file), FContent);
    // The digest taken while writing covers the bytes of both transfers.
    EXPECT_EQ(resumed.Md5, UpperMd5(FContent));
}

// Servers that send more than they may: the transfer stops and leaves no file behind, so that
// the next attempt does not find a disk filled by the last one.
TEST(ResumeDownloadBoundsTest, OversizedAnswersAreStoppedAndDeleted) {
    // Three routes each exceed the 1 MiB ceiling in a different way: no length at all, an
    // announced length that is too large, and a 206 answer that sends more than its Content-Range
    // declares.
    test::TLoopbackServer loopback;
    const std::string block(64 * 1024, 'b');
    // No length, and far more than the ceiling.
    loopback.Server.Get("/endless", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
                // The provider writes 64 KiB blocks until the offset reaches 4 MiB. That is 64
                // blocks, while the ceiling is passed after 16. Returning true after done ends the
                // stream without an error.
                if (offset >= 4 * 1024 * 1024)
                    sink.done();
                return offset >= 4 * 1024 * 1024 || sink.write(block.data(), block.size());
            });
    });
    // Announces ten megabytes.
    loopback.Server.Get("/announced", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(10 * 1024 * 1024, "application/octet-stream",
                                 [&](size_t, size_t, httplib::DataSink& sink) {
                                     return sink.write(block.data(), block.size());
                                 });
    });
    // Continues a 100-byte file with 100 announced bytes and sends 1000.
    loopback.Server.Get("/liar", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 206;
        res.set_header("Content-Range", "bytes 100-199/200");
        res.set_chunked_content_provider("application/octet-stream",
                                         [&](size_t offset, httplib::DataSink& sink) {
                                             if (offset >= 1000)
                                                 sink.done();
                                             // The provider writes 100 bytes per call for ten
                                             // calls, 1000 bytes in all, against the 100 the range
                                             // promised.
                                             return offset >= 1000 || sink.write(block.data(), 100);
                                         });
    });
    loopback.Start();

    test::TTempFolder local;
    for (const char* path : {"/endless", "/announced", "/liar"}) {
        SCOPED_TRACE(path);
        const std::string file = local / "package.zip";
        // An old target, a 100-byte partial file and a validator are laid down, so each case shows
        // that an oversized answer deletes the last two and leaves the target as it was.
        WriteFile(file, "the package before");
        WriteFile(TDownloadSink::PartialPath(file), std::string(100, 'p'));
        WriteFile(ValidatorPath(file), "\"v1\"\n");
        TTransferCounters counters;
        TResumeOptions options;
        options.MaxBytes = 1024 * 1024;
        const TResumeOutcome outcome =
            DownloadWithResume(loopback.Url(path), file, counters, options);
        EXPECT_EQ(outcome.Result, TResumeResult::rrFailed);
        EXPECT_TRUE(outcome.Oversized) << outcome.Error;
        // A zero write error keeps this cause apart from a full disk, which reports ENOSPC.
        EXPECT_EQ(outcome.WriteError, 0);
        EXPECT_FALSE(fs::exists(TDownloadSink::PartialPath(file)));
        EXPECT_FALSE(fs::exists(ValidatorPath(file)));
        EXPECT_EQ(ReadFile(file), "the package before");
    }
}

// A file whose announced size does not fit on the disk is not started: no byte is written, and
// the reason is the disk.
TEST_F(ResumeDownloadTest, AFileLargerThanTheFreeDiskIsNotStarted) {
    // A 256 KiB disk cannot hold the 300000 announced bytes; where no such disk can be mounted,
    // the test is skipped.
    const test::TSmallDisk disk(256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string file = disk / "package.zip";
    TTransferCounters counters;
    const TResumeOutcome outcome = DownloadWithResume(Url("/plain"), file, counters);
    EXPECT_EQ(outcome.Result, TResumeResult::rrFailed);
    EXPECT_EQ(outcome.WriteError, ENOSPC) << outcome.Error;
    EXPECT_FALSE(outcome.Oversized);
    // Any file present must be empty, because no byte may be written before the size check fails.
    EXPECT_EQ(fs::exists(file) ? fs::file_size(file) : 0u, 0u);
}

// A few bytes a second is below the floor: with the stall time set short the transfer ends as
// failed, and what arrived stays for the next attempt.
TEST_F(ResumeDownloadTest, ATrickleCountsAsStalled) {
    const std::string file = FLocal / "trickle.bin";
    TTransferCounters counters;
    TResumeOptions options;
    // With a two-second stall time, the four-bytes-a-second trickle falls below the speed floor
    // before its five seconds are up.
    options.LowSpeedSeconds = 2;
    const TResumeOutcome outcome = DownloadWithResume(Url("/trickle"), file, counters, options);
    EXPECT_EQ(outcome.Result, TResumeResult::rrFailed);
    EXPECT_NE(outcome.Error.find("slow"), std::string::npos) << outcome.Error;
}

} // namespace
} // namespace tarn
