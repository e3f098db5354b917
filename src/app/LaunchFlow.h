#pragma once

#include "launch/ClientInstall.h"

#include <QString>
#include <functional>
#include <string>

namespace tarn {

class TuClientApp;
struct TGameEnv;
struct TGameStartParams;

// Settles and installs the game client folder during the start-up pass, starts the game and
// the first-aid kit. Owned by the application object, used on its thread. The login and the
// update passes it starts belong to the account and update flows of the application object.
class TLaunchFlow {
public:
    TLaunchFlow(TuClientApp& app, std::string exePath);

    // Start-up pass: the client folder (own folder, remembered folder or a new one), the
    // launcher copy in it and the client executable.
    void SettleClientFolder();
    // Start-up pass, once the mod list is in: the client-package pass.
    void StartClientPackagePass();
    // Start-up pass, once the server-list request has ended: the launcher's own update, the
    // desktop entry, the on-demand registry and the system and background passes. done(false)
    // follows when the launcher ends for its own update, done(true) once the passes are under way.
    void RunServerListPasses(std::function<void(bool goOn)> done);
    // The player chose another client folder: it is made, remembered for the next start and
    // given a launcher copy; the client files arrive with the client-package pass.
    void ChooseClientFolder(const std::string& folder);

    void StartGame();
    void Start360();
    void StartRepair();
    bool Put360File(bool bo64);
    void FindAndStart360(bool bo64);

    const TLauncherFileInfo& LauncherInfo() const { return FLauncher; }
    bool InsideClient() const { return FInsideClient; }

private:
    void CreateLauncherDesktopEntry();
    void MakeAndRemember(const std::string& folder);
    // True, after telling the log and the status line, when folder resolves to a system
    // folder that must never hold a client.
    bool RefusesSystemFolder(const std::string& folder);
    void ShowError(const QString& text, const QString& caption = QStringLiteral("提示"));
    TGameStartParams CurrentStartParams();
    TGameEnv CurrentGameEnv();

    TuClientApp& FApp;
    std::string FExePath;
    TLauncherFileInfo FLauncher;
    bool FInsideClient = false;
};

} // namespace tarn
