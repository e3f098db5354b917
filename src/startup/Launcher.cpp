/*
 * Runs the launcher from start to exit. It logs the start, reads the configuration record from the
 * running executable, holds a single instance per title, and may relocate itself or correct the
 * display. It then builds the client app, the splash and the main form, wires them to each other,
 * shows the splash and enters the event loop. An early check that fails returns 0 before any
 * window exists, and after the loop the forms are destroyed before the app.
 */
#include "startup/Launcher.h"

#include "app/ClientApp.h"
#include "config/AppendedData.h"
#include "log/LogText.h"
#include "platform/DriveRelocation.h"
#include "platform/Executable.h"
#include "platform/SystemChecks.h"
#include "startup/InputScript.h"
#include "startup/Screenshot.h"
#include "startup/SingleInstance.h"
#include "startup/TerminationSignals.h"
#include "ui/MainForm.h"
#include "ui/SplashForm.h"
#include "ui/dialogs/FrmSetting.h"
#include "ui/dialogs/QtTranslations.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <optional>

namespace tarn {
namespace {

// A launcher started from the system drive moves to another fixed drive and ends (false);
// otherwise the display is switched to 32-bit colour where the system allows it.
bool RelocateOrCorrectDisplay(const std::string& exePath) {
    // Returns false only when a copy on another drive was set up; an empty why after a failed
    // relocation means there is nothing to log.
    if (!DriveRelocationApplies()) {
        LogText("drive relocation: not applicable on this system");
    } else if (std::string why; RelocateFromSystemDrive(exePath, &why)) {
        LogText("drive relocation: the copy on another drive starts once this launcher ends");
        return false;
    } else if (!why.empty()) {
        LogFormat("drive relocation: %s", why.c_str());
    }
    if (!ColourDepthCorrectionApplies()) {
        LogText("colour depth correction: not applicable on this system");
    } else if (const std::optional<long> failure = CorrectColourDepth()) {
        LogFormat("colour depth correction failed: %ld", *failure);
        QMessageBox::warning(nullptr, QApplication::applicationDisplayName(),
                             QStringLiteral("由于您的显示器颜色位数被非法篡改,且尝试修正失败,"
                                            "游戏无法开启\r\n请您手动修改颜色位数为32位真彩色!"
                                            "\r\n错误原因:") +
                                 QString::number(*failure));
    }
    return true;
}

} // namespace

int RunLauncher() {
    LogFormat("程序启动 %s",
              QDateTime::currentDateTime().toString(Qt::ISODate).toStdString().c_str());
    const std::string exePath = RunningExecutablePath();
    TExecutableStructure record;
    if (!ReadExeInfo(record, exePath)) {
        // Without its configuration the launcher ends quietly, before any window exists.
        LogText("no readable configuration record; ending");
        return 0;
    }
    // Installed before the first standard dialog, the colour depth warning, can appear.
    if (!InstallQtTranslations(QString::fromStdString(FolderOf(exePath))))
        LogText("Qt's Chinese translations not found: standard dialogs keep their English texts");
    const QString title = QString::fromStdString(record.sTitle);
    QApplication::setApplicationDisplayName(title);

    // The lock name includes the title, so launchers with different titles run side by side, while
    // a second one with the same title ends here with 0.
    TSingleInstance instance(QStringLiteral("_Tarn_LOGIN_%1").arg(title),
                             TSingleInstance::DefaultFolder());
    if (!instance.Acquire()) {
        LogFormat("another launcher of %s runs; asked it to come to the front",
                  record.sTitle.c_str());
        return 0;
    }
    // Runs after the instance check, so a second copy never relocates or changes the display.
    if (!RelocateOrCorrectDisplay(exePath))
        return 0;

    auto app = std::make_unique<TuClientApp>(exePath);
    // Logging out or closing the terminal ends the launcher as its close button does, so the
    // settings of this run are saved and the workers stop.
    TTerminationSignals terminationSignals;
    // Captures the unique_ptr itself by reference, so the handler calls through whatever app holds
    // when the signal arrives.
    terminationSignals.OnSignal = [&app](int signalNumber) {
        LogFormat("signal %d: closing", signalNumber);
        app->ExitLauncher();
    };

    const QString ownFolder = QString::fromStdString(FolderOf(exePath));
    // The comparison adds a slash to currentPath, to match a folder path that ends in one.
    if (QDir::currentPath() + "/" != ownFolder)
        QDir::setCurrent(ownFolder);
    if (!FirewallExceptionApplies())
        LogText("firewall exception: not applicable on this system");
    else if (const std::string why = AddFirewallException("TarnLogin", exePath); !why.empty())
        LogFormat("firewall exception: %s", why.c_str());

    auto splash = std::make_unique<TSplashForm>(*app);
    // Splash and main form point at each other: the form gets the splash at construction, and the
    // splash gets the form right after.
    auto mainForm = std::make_unique<TMainForm>(*app, splash.get(), splash.get());
    splash->SetMainForm(mainForm.get());
    // Each call builds a new settings dialog parented to the form, from the app's display state
    // and the current display modes.
    mainForm->SetSettingDialogMaker([form = mainForm.get(), &state = app->State()] {
        return new TFrmSetting(state.Display, EnumerateDisplayModes(), form);
    });
    mainForm->FormCreate(exePath);
    instance.AnnounceWindow(*splash);
    instance.OnRaiseRequested = [splash = splash.get()] {
        LogText("another copy asked this launcher to come to the front");
        splash->showNormal();
        splash->raise();
        splash->activateWindow();
        splash->ActivateMainWindows();
    };
    splash->show();
    ScheduleScreenshotWhenAsked(*app, *splash, *mainForm);
    RunInputScriptWhenAsked(*mainForm);

    // The main form goes first, then the splash, since the form holds pointers to the splash; the
    // app goes last because both forms were built on it.
    const int exitCode = QApplication::exec();
    mainForm.reset();
    splash.reset();
    app.reset(); // saves the settings
    return exitCode;
}

} // namespace tarn
