#pragma once

#include "app/FlowHost.h"
#include "launch/ClientInstall.h"

#include <QString>
#include <string>

namespace tarn {

class TServerInfo;
struct TGameEnv;
struct TLauncherState;
struct TGameStartParams;

// What the launch flow needs of the application besides the status line and the window.
class IuLaunchHost : public IuFlowHost {
public:
    virtual const TServerInfo& ServerInfo() const = 0;
    // The title of the configuration record, for the game start's error box.
    virtual QString GetTitle() const = 0;
    // The game has started: the launcher ends.
    virtual void ExitLauncher() = 0;
    // The game start without a logged-in user logs in first.
    virtual void LoginParam(const QString& account, const QString& password) = 0;
};

// Settles and installs the game client folder during the start-up pass, starts the game and
// the first-aid kit. Owned by the application object, used on its thread.
class TLaunchFlow {
public:
    TLaunchFlow(IuLaunchHost& host, TLauncherState& state, std::string exePath);

    // Start-up pass: the client folder (own folder, remembered folder or a new one), the
    // launcher copy in it and the client executable.
    void SettleClientFolder();
    // Start-up pass, once the launcher has not replaced itself: the desktop entry that starts
    // the launcher copy in the client folder.
    void CreateLauncherDesktopEntry();
    // The player chose another client folder: it is made, remembered for the next start and
    // given a launcher copy; the client files arrive with the client-package pass.
    void ChooseClientFolder(const std::string& folder);

    void StartGame();
    // Forgets the started game clients that have ended; true when one did and fewer than the
    // most clients run now.
    bool ReapEndedClients();
    bool Put360File(bool bo64);
    void FindAndStart360(bool bo64);

    const TLauncherFileInfo& LauncherInfo() const { return FLauncher; }
    bool InsideClient() const { return FInsideClient; }

private:
    void MakeAndRemember(const std::string& folder);
    // True, after telling the log and the status line, when folder resolves to a system
    // folder that must never hold a client.
    bool RefusesSystemFolder(const std::string& folder);
    void ShowError(const QString& text, const QString& caption = QStringLiteral("提示"));
    TGameStartParams CurrentStartParams();
    TGameEnv CurrentGameEnv();

    IuLaunchHost& FHost;
    TLauncherState& FState;
    std::string FExePath;
    TLauncherFileInfo FLauncher;
    bool FInsideClient = false;
};

} // namespace tarn
