/*
 * Decides where the game client lives during the start-up pass: the launcher's own folder if it
 * holds a client, else a remembered folder, else a default that is created and remembered. It puts
 * a launcher copy and the client executable in that folder. StartGame checks login, server choice,
 * client file and client count in that order, writes the game environment file and starts the
 * client with one encoded argument. On success the launcher ends. The state and the host are
 * shared with the application object; the flow keeps only the launcher's file info and whether it
 * runs inside the client folder.
 */
#include "app/LaunchFlow.h"

#include "account/AccountSession.h"
#include "app/LauncherState.h"
#include "app/MainWindowPort.h"
#include "config/AppendedData.h"
#include "config/Utf8Path.h"
#include "launch/FirstAidKit.h"
#include "launch/GameEnv.h"
#include "launch/GameFamily.h"
#include "launch/Registry.h"
#include "launch/StartRecord.h"
#include "launch/VersionInfo.h"
#include "log/LogText.h"
#include "platform/DesktopEntry.h"
#include "platform/Executable.h"
#include "platform/Files.h"
#include "platform/ProcessStart.h"
#include "platform/Processes.h"
#include "platform/UserFolders.h"
#include "serverlist/GameType.h"
#include "serverlist/ServerConnect.h"
#include "serverlist/ServerInfo.h"

#include <filesystem>

namespace tarn {
namespace {

// An empty name is false without asking the file system; the error_code overload turns a failing
// check into false instead of an exception.
bool FolderExists(const std::string& folder) {
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(Utf8Path(folder), error);
}

} // namespace

TLaunchFlow::TLaunchFlow(IuLaunchHost& host, TLauncherState& state, std::string exePath)
    : FHost(host), FState(state), FExePath(std::move(exePath)) {}

void TLaunchFlow::ShowError(const QString& text, const QString& caption) {
    if (IuMainWindow* form = FHost.MainForm())
        form->ShowMessageBox(text, caption, TBoxIcon::biError);
}

void TLaunchFlow::SettleClientFolder() {
    FLauncher = DescribeRunningLauncher(FExePath);
    const TExecutableStructure& record = FState.Record;
    FInsideClient = IsClientFolder(FLauncher.FilePath, FState.GameType) &&
                    !RefusesSystemFolder(FLauncher.FilePath);
    if (FInsideClient) {
        FState.ClientFolder = FLauncher.FilePath;
    } else {
        // The registry value is read over the current ClientFolder, which the code starts from
        // before the read.
        std::string folder = FState.ClientFolder;
        ReadRegValue(kClientFolderKey, ClientFolderValueName(record.nGMChannel), folder);
        // The separator is appended so that later concatenations such as folder + client name form
        // a path; for example "/games/tarn" becomes "/games/tarn/".
        if (!folder.empty() && folder.back() != '/' &&
            folder.back() != std::filesystem::path::preferred_separator)
            folder += std::filesystem::path::preferred_separator;
        // A system folder or one that no longer exists falls back to the default folder, which is
        // created and written back to the registry.
        if (RefusesSystemFolder(folder) || !FolderExists(folder)) {
            folder = DefaultClientFolder(FLauncher.FilePath, record.nGMChannel);
            MakeAndRemember(folder);
        }
        FState.ClientFolder = folder;
        InstallLauncherCopy(FExePath, folder + LauncherFileName(record.sAppName),
                            FLauncher.Version);
    }
    LogFormat("ClientFolder %s", FState.ClientFolder.c_str());
    const std::string client(GameFamilyOf(FState.GameType).ClientExecutable);
    if (RestoreClientExecutable(FState.ClientFolder, client))
        LogFormat("restored %s", client.c_str());
}

// SystemFolderBehind returns an empty string when folder is not a system folder under the home
// folder, so only a non-empty answer refuses.
bool TLaunchFlow::RefusesSystemFolder(const std::string& folder) {
    const std::string system = SystemFolderBehind(folder, HomeFolder());
    if (system.empty())
        return false;
    LogFormat("client folder %s refused: it is the system folder %s", folder.c_str(),
              system.c_str());
    FHost.Print(TMessageType::mtError,
                QStringLiteral("游戏目录“%1”是系统目录，不能存放客户端，已改用默认目录")
                    .arg(QString::fromStdString(system)));
    return true;
}

void TLaunchFlow::MakeAndRemember(const std::string& folder) {
    std::error_code error;
    // A failure to create the folder is ignored here, and a failed registry write is only logged;
    // the folder is used either way.
    std::filesystem::create_directories(Utf8Path(folder), error);
    if (!WriteRegValue(kClientFolderKey, ClientFolderValueName(FState.Record.nGMChannel), folder))
        LogFormat("client folder not remembered: %s", folder.c_str());
}

// The folder is used exactly as given, and names are appended to it directly, so it must end with
// a separator.
void TLaunchFlow::ChooseClientFolder(const std::string& folder) {
    if (folder.empty())
        return;
    MakeAndRemember(folder);
    FState.ClientFolder = folder;
    LogFormat("ClientFolder chosen %s", folder.c_str());
    InstallLauncherCopy(FExePath, folder + LauncherFileName(FState.Record.sAppName),
                        GetFileVersionText(FExePath));
}

void TLaunchFlow::CreateLauncherDesktopEntry() {
    const std::string appName = FState.Record.sAppName;
    const std::string desktop = DesktopFolder();
    if (desktop.empty() ||
        !CreateDesktopEntry(desktop, FState.ClientFolder + LauncherFileName(appName), appName))
        LogFormat("no desktop entry in %s", desktop.c_str());
}

// A snapshot of the chosen server, the display choices and the server information. MiniClient and
// AutoClientType become 0 or 1.
TGameStartParams TLaunchFlow::CurrentStartParams() {
    const TSelectedServer& server = FState.Server;
    const TDisplayState& display = FState.Display;
    const TServerInfo& info = FHost.ServerInfo();
    TGameStartParams params;
    params.ServerName = server.SelectedServerName;
    params.ServerAddress = server.SelectedServerAddress;
    params.ServerKey = server.SelectedServerKey;
    params.ResFolder = info.ResFolder();
    params.Port = server.SelectedServerPort;
    params.FullScreen = display.FullScreen;
    params.VerticalSync = display.VerticalSync;
    params.Acceleration3D = display.Acceleration3D;
    params.MiniClient = info.EnabledMini() ? 1 : 0;
    params.Width = display.DisplayWidth;
    params.Height = display.DisplayHeight;
    params.ClassicInterface = display.ClassicInterface;
    params.ClientType = info.ClientType();
    params.AutoClientType = info.AutoClientType() ? 1 : 0;
    params.AssistantKind = info.AssistantKind();
    return params;
}

TGameEnv TLaunchFlow::CurrentGameEnv() {
    TGameEnv env;
    env.Record = FState.Record;
    env.Session = FState.Session;
    env.ResolutionText = FState.Display.ResolutionText;
    env.ServerId = FState.Display.SelectedServerId;
    env.Values = FState.LaunchValues;
    return env;
}

void TLaunchFlow::StartGame() {
    TAccountSession& session = FState.Session;
    // Without a user id the typed account and password are stored and checked, then handed to
    // LoginParam. The game does not start in this call.
    if (session.user_id.empty()) {
        IuMainWindow* form = FHost.MainForm();
        const QString account = form ? form->AccountText() : QString();
        const QString password = form ? form->PasswordText() : QString();
        FState.Display.RememberedAccount = account.toStdString();
        session.password = password.toStdString();
        if (account.isEmpty())
            ShowError(QStringLiteral("用户名不能为空！"));
        else if (password.isEmpty())
            ShowError(QStringLiteral("密码不能为空！"));
        else
            FHost.LoginParam(account, password);
        return;
    }
    // A SelectedServerId of 0 means no server has been chosen.
    if (FState.Display.SelectedServerId == 0) {
        ShowError(QStringLiteral("请先选择游戏区！"));
        return;
    }
    const std::string name(GameFamilyOf(FState.GameType).ClientExecutable);
    const std::string client = FState.ClientFolder + name;
    std::error_code error;
    if (!std::filesystem::exists(Utf8Path(client), error)) {
        FHost.Print(
            TMessageType::mtError,
            QStringLiteral("客户端文件“%1”不存在，无法启动游戏").arg(QString::fromStdString(name)));
        return;
    }
    // For example, with MaxClient 2 and two clients running, the start is refused.
    if (static_cast<int64_t>(FState.RunningClients.size()) >= FHost.ServerInfo().MaxClient()) {
        ShowError(QStringLiteral("不可打开更多的客户端！"));
        return;
    }
    const TGameStartParams params = CurrentStartParams();
    std::string why;
    if (!WriteGameEnv(CurrentGameEnv(), GameEnvPath(FState.ClientFolder, FState.GameType), &why)) {
        LogFormat("WriteGameEnv: %s", why.c_str());
        ShowError(QString::fromStdString(why), FHost.GetTitle());
        return;
    }
    // Cleared only once the environment file is written, so the next StartGame goes through the
    // login again.
    session.user_id.clear();

    // An argument vector, so that no blank in the folder or the record can make another
    // program of the command; the client gets none of the launcher's other files.
    if (ProgramKindOf(client) == TProgramKind::pkNative)
        MakeExecutable(client);
    const TStartedProcess started =
        StartProcess({client, {EncodeStartArgument(params)}, FState.ClientFolder});
    // A positive pid means the client started, and the launcher exits.
    if (started.Pid > 0) {
        LogFormat("started %s, process %lld", client.c_str(), static_cast<long long>(started.Pid));
        FHost.ExitLauncher();
        return;
    }
    // A non-empty Runner names the program that is needed to run a non-native client.
    if (!started.Runner.empty()) {
        FHost.Print(TMessageType::mtError,
                    QStringLiteral("游戏启动失败：“%1”是 Windows 程序，需要先安装 %2")
                        .arg(QString::fromStdString(name), QString::fromStdString(started.Runner)));
        return;
    }
    FHost.Print(TMessageType::mtError, QStringLiteral("游戏启动失败.Error:%1").arg(started.Error));
}

bool TLaunchFlow::ReapEndedClients() {
    std::vector<int64_t>& clients = FState.RunningClients;
    bool room = false;
    // The loop walks backwards so that erasing an entry never shifts one not yet visited. Example:
    // with [10,20,30], 20 ended and MaxClient 3, two remain, 2 < 3, so the result is true.
    for (size_t i = clients.size(); i-- > 0;) {
        if (ProcessStillRunning(clients[i]))
            continue;
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        room = room || clients.size() < FHost.ServerInfo().MaxClient();
    }
    return room;
}

bool TLaunchFlow::Put360File(bool bo64) {
    // Passes the launcher's path and its folder to the free function of the same name.
    return tarn::Put360File(bo64, FExePath, FolderOf(FExePath));
}

void TLaunchFlow::FindAndStart360(bool bo64) {
    // Looks in the kit's folder beside the launcher. A started tool's process is handed to
    // ReapInBackground; a failure shows the missing runner or else the error number.
    const std::string folder = FolderOf(FExePath) + FirstAidKitNames(bo64).Folder;
    const std::optional<std::string> tool = FindFirstAidTool(folder);
    if (!tool) {
        LogFormat("no %s in %s", kFirstAidTool, folder.c_str());
        return;
    }
    if (ProgramKindOf(*tool) == TProgramKind::pkNative)
        MakeExecutable(*tool);
    const TStartedProcess started = StartProcess({*tool, {"/autoapp", "/strict"}, FolderOf(*tool)});
    if (started.Pid > 0) {
        ReapInBackground(started.Pid);
        return;
    }
    ShowError(QStringLiteral("急救箱拉起失败 %1")
                  .arg(started.Runner.empty() ? QString::number(started.Error)
                                              : QStringLiteral("需要先安装 %1")
                                                    .arg(QString::fromStdString(started.Runner))));
}

} // namespace tarn
