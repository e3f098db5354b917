/*
 * Checks the sink that a download writes into: bytes go to a partial file beside the target, and
 * the target is replaced only by Commit. A sink opened with true continues the partial file that a
 * closed sink left, and its digest then covers both writes. Discard drops the partial file and the
 * digest. A sink that could not open fails every later call and keeps the system's error number.
 */
#include "update/DownloadSink.h"

#include "support/TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::UpperMd5;
using test::WriteFile;

// The target keeps what it had until a whole file replaces it; the digest covers every byte of
// that file, also those an earlier transfer left in the partial file.
TEST(DownloadSink, TheTargetChangesOnlyOnCommitAndTheDigestCoversEveryByte) {
    test::TTempFolder folder;
    const std::string target = folder / "package.zip";
    WriteFile(target, "old package");

    TDownloadSink first(target);
    ASSERT_TRUE(first.Open(false));
    ASSERT_TRUE(first.Write("new "));
    // Close, unlike Commit or Discard, leaves the four-byte partial file in place for a later sink
    // to continue.
    ASSERT_TRUE(first.Close());
    EXPECT_EQ(ReadFile(target), "old package");
    EXPECT_EQ(first.PartialSize(), 4);

    TDownloadSink second(target);
    // Opening with true continues the four bytes instead of starting over, so the committed file
    // reads "new package".
    ASSERT_TRUE(second.Open(true));
    ASSERT_TRUE(second.Write("package"));
    EXPECT_EQ(ReadFile(target), "old package");
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(ReadFile(target), "new package");
    EXPECT_EQ(second.Md5(), UpperMd5("new package"));
    EXPECT_FALSE(fs::exists(TDownloadSink::PartialPath(target)));
}

TEST(DownloadSink, DiscardLeavesOnlyTheOldTarget) {
    test::TTempFolder folder;
    const std::string target = folder / "tool.dll";
    WriteFile(target, "old");
    TDownloadSink sink(target);
    ASSERT_TRUE(sink.Open(false));
    ASSERT_TRUE(sink.Write("half of a new"));
    sink.Discard();
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_FALSE(fs::exists(TDownloadSink::PartialPath(target)));
    EXPECT_TRUE(sink.Md5().empty());
}

TEST(DownloadSink, AFileThatCannotBeMadeFailsWithTheSystemsReason) {
    test::TTempFolder folder;
    TDownloadSink sink(folder / "missing/file.bin");
    EXPECT_FALSE(sink.Open(false));
    EXPECT_EQ(sink.Error(), ENOENT);
    EXPECT_FALSE(sink.Write("x"));
    EXPECT_FALSE(sink.Commit());
    EXPECT_TRUE(sink.Md5().empty());
}

} // namespace
} // namespace tarn
