// The launcher as a desktop ends it: a real process, sent the signals of a session logging out
// and a terminal closing.

#include "startup/LauncherProcesses.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarn {
namespace {

using test::LauncherProcesses;

TEST_F(LauncherProcesses, TerminationSignalsCloseTheLauncherAsItsCloseButtonDoes) {
    mkdir((FFolder / "run").c_str(), 0700);
    const std::string launcher = Brand("SignalTest");
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const std::string cache = "cache-" + std::to_string(signalNumber);
        QProcess* process = Start(launcher, cache);
        ASSERT_TRUE(WaitForLog(cache, "载入分辨率")) << Log(cache);
        kill(static_cast<pid_t>(process->processId()), signalNumber);
        ASSERT_TRUE(process->waitForFinished(15000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        // The settings of the run are saved on the way out.
        EXPECT_TRUE(
            QFile::exists(QString::fromStdString(FFolder / cache) + "/tarnwick/SignalTest.ini"))
            << Log(cache);
    }
}

} // namespace
} // namespace tarn
