#pragma once

#include "platform/Files.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tarn::test {

// Real launcher processes, branded for the test, each with its own cache folder.
class LauncherProcesses : public ::testing::Test {
protected:
    // A launcher with the title and, when given, the skin description at skinJson.
    std::string Brand(const std::string& title, const std::string& skinJson = {}) {
        const std::string config = FFolder / (title + ".json");
        WriteFile(config, "{\"sTitle\": \"" + title + "\"}");
        const std::string out = FFolder / title;
        QStringList arguments = {"build",
                                 "--base",
                                 TARNWICK_PATH,
                                 "--config",
                                 QString::fromStdString(config),
                                 "--out",
                                 QString::fromStdString(out)};
        if (!skinJson.empty())
            arguments << "--skin" << QString::fromStdString(skinJson);
        QProcess pack;
        pack.start(TARN_PACK_PATH, arguments);
        EXPECT_TRUE(pack.waitForFinished(30000));
        EXPECT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
        return out;
    }

    // Each launcher keeps its log in its own cache folder; all share the runtime folder. It is
    // drawn off screen unless display names an X display.
    QProcess* Start(const std::string& launcher, const std::string& cache,
                    const QString& display = {}) {
        auto* process = new QProcess();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (display.isEmpty()) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            environment.insert("QT_QPA_PLATFORM", "xcb");
            environment.insert("DISPLAY", display);
        }
        environment.insert("XDG_CACHE_HOME", QString::fromStdString(FFolder / cache));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(FFolder / "run"));
        process->setProcessEnvironment(environment);
        process->start(QString::fromStdString(launcher), {});
        FProcesses.emplace_back(process);
        return process;
    }

    std::string Log(const std::string& cache) {
        return ReadWholeFile(FFolder / (cache + "/tarnwick/tarnwick.log")).value_or("");
    }

    bool WaitForLog(const std::string& cache, const std::string& text) {
        return QTest::qWaitFor([&] { return Log(cache).find(text) != std::string::npos; }, 15000);
    }

    void TearDown() override {
        for (auto& process : FProcesses) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    TTempFolder FFolder;
    std::vector<std::unique_ptr<QProcess>> FProcesses;
};

} // namespace tarn::test
