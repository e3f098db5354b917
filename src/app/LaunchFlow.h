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
// the first-aid kit. Owned by the application object, used on its thread.
//
// The hooks are where other flows join; the update passes start as stand-ins that log that
// they do nothing yet.
class TLaunchFlow {
public:
    TLaunchFlow(TuClientApp& app, std::string exePath);

    // The password login (account, password); it calls StartGame again once logged in. Set by
    // the application object.
    std::function<void(const QString&, const QString&)> StartPasswordLogin;
    // The client-package pass on the download worker (normal mode): the start-up pass and the
    // repair button run it.
    std::function<void()> RunClientPackagePass;
    // The first-aid-kit pass on the download worker; it calls Put360File and FindAndStart360.
    std::function<void()> RunFirstAidKitPass;
    // The launcher's own update; true when it replaces the launcher, which then ends.
    std::function<bool()> UpdateMySelf;
    std::function<void()> RegisterOnDemandFiles;
    std::function<void()> UpdateSysFiles;
    std::function<void()> UpdateBgFiles;

    // Start-up pass: the client folder (own folder, remembered folder or a new one), the
    // launcher copy in it and the client executable.
    void SettleClientFolder();
    // Start-up pass, once the lists are in: the client-package pass, the launcher's own update,
    // the desktop entry and the system and background passes. false when the launcher ends
    // for its own update.
    bool RunListPasses();
    // The player chose another client folder: it is made, remembered for the next start and
    // given a launcher copy; the client files arrive with the client-package pass.
    void ChooseClientFolder(const std::string& folder);

    void StartGame();
    void Start360();
    void StartRepair();
    bool Put360File(bool bo64);
    void FindAndStart360(bool bo64);

    const TGamteFileInfo& LauncherInfo() const { return FLauncher; }
    bool InsideClient() const { return FInsideClient; }

private:
    void MakeAndRemember(const std::string& folder);
    void ShowError(const QString& text, const QString& caption = QStringLiteral("提示"));
    TGameStartParams CurrentStartParams();
    TGameEnv CurrentGameEnv();

    TuClientApp& FApp;
    std::string FExePath;
    TGamteFileInfo FLauncher;
    bool FInsideClient = false;
};

} // namespace tarn
