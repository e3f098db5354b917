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

#include <QApplication>
#include <QDateTime>
#include <QDir>

namespace tarn {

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
    const QString title = QString::fromStdString(record.sTitle);
    QApplication::setApplicationDisplayName(title);

    TSingleInstance instance(QStringLiteral("_Tarn_LOGIN_%1").arg(title),
                             TSingleInstance::DefaultFolder());
    if (!instance.Acquire()) {
        LogFormat("another launcher of %s runs; asked it to come to the front",
                  record.sTitle.c_str());
        return 0;
    }
    if (!DriveRelocationApplies())
        LogText("drive relocation: not applicable on this system");
    if (!ColourDepthCorrectionApplies())
        LogText("colour depth correction: not applicable on this system");

    auto app = std::make_unique<TuClientApp>(exePath);
    SetApplication(app.get());
    // Logging out or closing the terminal ends the launcher as its close button does, so the
    // settings of this run are saved and the workers stop.
    TTerminationSignals terminationSignals;
    terminationSignals.OnSignal = [&app](int signalNumber) {
        LogFormat("signal %d: closing", signalNumber);
        app->ExitLauncher();
    };

    const QString ownFolder = QString::fromStdString(FolderOf(exePath));
    if (QDir::currentPath() + "/" != ownFolder)
        QDir::setCurrent(ownFolder);
    if (!FirewallExceptionApplies())
        LogText("firewall exception: not applicable on this system");

    auto splash = std::make_unique<TSplashForm>(*app);
    auto mainForm = std::make_unique<TMainForm>(*app, splash.get(), splash.get());
    splash->SetMainForm(mainForm.get());
    mainForm->SetSettingDialogMaker([form = mainForm.get()] {
        return new TFrmSetting(DisplayState(), EnumerateDisplayModes(), form);
    });
    mainForm->FormCreate(exePath);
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

    const int exitCode = QApplication::exec();
    mainForm.reset();
    splash.reset();
    SetApplication(nullptr);
    app.reset(); // saves the settings
    return exitCode;
}

} // namespace tarn
