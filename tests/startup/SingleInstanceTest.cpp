// One launcher per title: in-process through the instance object, and with real launcher
// processes branded for the test.

#include "startup/SingleInstance.h"

#include "startup/LauncherProcesses.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarn {
namespace {

using test::LauncherProcesses;
using test::TTempFolder;

// Two instances with the same title in the same folder: only the first acquires, and the second's
// failed Acquire makes the first's OnRaiseRequested run once.
TEST(SingleInstance, ASecondCopyAsksTheFirstToRaise) {
    TTempFolder folder;
    const QString where = QString::fromStdString(folder.Path().string());
    TSingleInstance first("_Tarn_LOGIN_甲服", where);
    int raised = 0;
    first.OnRaiseRequested = [&raised] { ++raised; };
    ASSERT_TRUE(first.Acquire());

    TSingleInstance second("_Tarn_LOGIN_甲服", where);
    EXPECT_FALSE(second.Acquire());
    // The request arrives asynchronously, so the test waits for the count while events are
    // processed.
    EXPECT_TRUE(QTest::qWaitFor([&raised] { return raised == 1; }, 5000));

    TSingleInstance other("_Tarn_LOGIN_乙服", where);
    EXPECT_TRUE(other.Acquire());
    // A title that looks like a path stays a plain name in the folder.
    TSingleInstance hostile("_Tarn_LOGIN_../../x", where);
    // A title holding path separators still acquires, and no lock file appears two folders above.
    EXPECT_TRUE(hostile.Acquire());
    EXPECT_FALSE(QFile::exists(where + "/../../x.lock"));
}

TEST_F(LauncherProcesses, SameTitleRaisesTheFirstAndEndsOtherTitlesRun) {
    // All launchers share the runtime folder under FFolder, which must exist before they start.
    mkdir((FFolder / "run").c_str(), 0700);
    const std::string first = Brand("InstanceTest");
    const std::string other = Brand("OtherTitle");

    Start(first, "cache-a");
    // This log line is the one these tests take as a sign that the window was made, as the check
    // further down shows.
    ASSERT_TRUE(WaitForLog("cache-a", "载入分辨率")) << Log("cache-a");

    // The same branded launcher with a separate cache, so its log can be read apart from the first
    // one's.
    QProcess* second = Start(first, "cache-b");
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(Log("cache-b").find("载入分辨率"), std::string::npos); // no window was made
    EXPECT_TRUE(WaitForLog("cache-a", "asked this launcher to come to the front"));

    // A different title must keep running alongside the first.
    QProcess* third = Start(other, "cache-c");
    EXPECT_TRUE(WaitForLog("cache-c", "载入分辨率")) << Log("cache-c");
    EXPECT_EQ(third->state(), QProcess::Running);
}

TEST_F(LauncherProcesses, AnUnbrandedLauncherEndsQuietly) {
    mkdir((FFolder / "run").c_str(), 0700);
    // The base launcher, never branded, must exit with code 0 and log that it found no
    // configuration.
    QProcess* plain = Start(TARNWICK_PATH, "cache-plain");
    ASSERT_TRUE(plain->waitForFinished(15000));
    EXPECT_EQ(plain->exitCode(), 0);
    EXPECT_NE(Log("cache-plain").find("no readable configuration record"), std::string::npos);
}

} // namespace
} // namespace tarn
