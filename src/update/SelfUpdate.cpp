/*
 * Drives the launcher's own update and turns its result into a Windows replacement script.
 * UpdateMySelf builds an update item from the server information's launcher members. It lets a
 * TUpdateTool decide need by comparing the check code with the running executable's MD5, then
 * downloads, verifies and unpacks, and answers a TReplacePlan of sources and destinations.
 * ReplaceScriptLines writes that plan as cmd lines: wait-and-delete loops for the old executables
 * and every destination, move loops pairing sources with destinations, removal of the unpacking
 * folder, then the start of the new launcher. ReplaceScriptText joins those lines in the ANSI code
 * page.
 */
#include "update/SelfUpdate.h"

#include "config/Utf8Path.h"
#include "log/LogText.h"
#include "platform/CodePage.h"
#include "platform/UserFolders.h"
#include "update/UpdateTool.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tarn {
namespace {

namespace fs = std::filesystem;

// A path as cmd reads it: quoted, with backslashes, since a '/' can start a switch of del,
// move or rd, and the paths arrive with '/' from the unpacking and the download names.
std::string Quoted(std::string path) {
    // Every '/' becomes '\' before quoting, so C:/game/a.exe is written as "C:\game\a.exe".
    std::replace(path.begin(), path.end(), '/', '\\');
    return "\"" + path + "\"";
}

std::string FileNameOf(const std::string& path) {
    // Either separator counts, since these paths mix both; with none the whole path is the name,
    // and a trailing separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names from the server end up quoted in the replacement script; a quote, a command separator,
// a redirection, an escape, a variable sign or a line break there would change what it runs.
bool IsSafeInReplaceScript(const std::string& name) {
    // Any byte below 0x20, which includes CR and LF, or any listed cmd metacharacter refuses the
    // name; an empty name passes this check.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\"%!&|<>^").find(c) != std::string_view::npos)
            return false;
    return true;
}

} // namespace

// FPath is a single backslash, which TargetFolder turns into '/' and then collapses into the
// launcher's own folder.
void MakeLauncherItem(const TServerInfo& info, TUpdateItem& item) {
    item.FUrl = info.FLoginVerURL;
    item.FZip = info.FLoginVerZip;
    item.FUPKind = info.FLoginVerKind;
    item.FPath = "\\";
    item.FFileName = info.FLoginVerFile;
    item.FCode = info.FLoginVerMD5;
}

std::optional<TReplacePlan> UpdateMySelf(const TServerInfo& info,
                                         const TSelfUpdateEnvironment& environment) {
    // Without a launcher address there is no launcher update to consider, and nothing is printed.
    if (info.FLoginVerURL.empty())
        return std::nullopt;
    const auto print = [&](const std::string& text) {
        if (environment.PrintNormal)
            environment.PrintNormal(text);
    };
    print("检查登陆器版本...");
    // Refused here because FileMatchesCode and DownloadMatchesCode treat an empty code as a match;
    // without this step an unverified launcher would be accepted.
    if (info.FLoginVerMD5.empty()) {
        LogText("launcher update refused: no check code to verify it with");
        return std::nullopt;
    }
    // The name becomes part of NewLauncher and of the script, so it must be one path component and
    // hold nothing cmd would interpret.
    if (!IsPlainFileName(info.FLoginVerFile) || !IsSafeInReplaceScript(info.FLoginVerFile)) {
        LogFormat("launcher update refused: \"%s\" is not a plain file name",
                  info.FLoginVerFile.c_str());
        return std::nullopt;
    }
    TUpdateItem item;
    MakeLauncherItem(info, item);
    std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item);
    if (!tool)
        return std::nullopt;
    tool->FHomePath = environment.HomePath;
    tool->FOnPrint = environment.OnPrint;
    tool->FOnProgress = environment.OnProgress;
    tool->FStopped = environment.Stopped;
    // Hashed once before the lambda, which captures it by reference; an unreadable executable
    // gives an empty hash, which never equals the nonempty code, so the update is then needed.
    const std::string running = FileMd5Hex(environment.ExePath);
    // Replaces the tool's own check, which would compare against the target file on disk rather
    // than the running executable.
    tool->FCheckUpdateEvent = [&](const TUpdateItem& at, bool& need) {
        std::string code = at.FCode;
        for (char& c : code)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        need = code != running;
    };
    // Kept false so the tool's destructor leaves the fetched file alone: a plain launcher is
    // itself the plan's source. Each refusal goes through discard, which sets it true so the
    // download is removed.
    tool->FDeleteTempFile = false;
    if (!tool->CheckNeedUpdate())
        return std::nullopt;
    print("开始下载登陆器...");
    tool->Prepare();
    const auto discard = [&] {
        tool->FDeleteTempFile = true;
        return std::nullopt;
    };
    if (!tool->DoDownload())
        return discard();
    // The check code is the new launcher's MD5: a plain file is that launcher, an archive must
    // carry it as its entry FLoginVerFile. Nothing is replaced before it matches.
    if (!info.FLoginVerZip && !tool->DownloadMatchesCode(info.FLoginVerMD5)) {
        LogText("launcher update refused: the fetched file does not match its check code");
        return discard();
    }
    TReplacePlan plan;
    // For a plain file this lists the download itself and clears ExtractPath; for an archive it
    // lists the unpacked files under a fresh folder.
    if (!tool->ExtractFiles(plan.Sources))
        return discard();
    if (info.FLoginVerZip && !tool->EntryMatchesCode(info.FLoginVerFile, info.FLoginVerMD5)) {
        LogText("launcher update refused: the archive holds no launcher matching its check code");
        std::error_code error;
        fs::remove_all(Utf8Path(tool->FExtractPath), error);
        return discard();
    }
    // Once unpacked, the fetched archive is no longer needed; kept, it would stay in the
    // launcher's folder for good.
    tool->FDeleteTempFile = info.FLoginVerZip;
    plan.ExtractPath = tool->FExtractPath;
    plan.TempFolder = SystemTempFolder();
    plan.RunningExe = environment.ExePath;
    // Differs from RunningExe when the launcher runs from a folder other than HomePath, so both
    // copies are deleted by the script.
    plan.OldExe = environment.HomePath + FileNameOf(environment.ExePath);
    plan.NewLauncher = environment.HomePath + info.FLoginVerFile;
    if (info.FLoginVerZip) {
        for (const std::string& source : plan.Sources) {
            std::string relative = source;
            // Each source was built as ExtractPath plus an entry name, so erasing the first
            // occurrence of ExtractPath leaves the entry's path inside the archive, placed under
            // HomePath.
            if (const size_t at = relative.find(plan.ExtractPath); at != std::string::npos)
                relative.erase(at, plan.ExtractPath.size());
            // Entry names come from the server's archive, so they get the same script check as the
            // launcher name.
            if (!IsSafeInReplaceScript(relative)) {
                LogFormat("launcher update refused: the entry \"%s\" is not a safe name",
                          relative.c_str());
                std::error_code error;
                fs::remove_all(Utf8Path(plan.ExtractPath), error);
                return discard();
            }
            plan.Destinations.push_back(environment.HomePath + relative);
        }
    } else {
        // A plain file has one destination: the new launcher itself.
        plan.Destinations.push_back(plan.NewLauncher);
    }
    print("登陆器更新完成，请重新打开登陆器");
    return plan;
}

bool IsFolderToClear(const TReplacePlan& plan) {
    // Both sides pass through WithSlash so C:\Temp and C:/Temp/ compare equal; an empty
    // ExtractPath, left by a plain file, is never removed.
    return !plan.ExtractPath.empty() && WithSlash(plan.ExtractPath) != WithSlash(plan.TempFolder);
}

// Each delete and move sits in a loop that jumps back to its label while the file still exists, so
// the script keeps retrying until the ending launcher releases its files. Labels carry the index
// so every loop has its own.
std::vector<std::string> ReplaceScriptLines(const TReplacePlan& plan) {
    std::vector<std::string> lines;
    if (!plan.RunningExe.empty()) {
        lines.push_back(":DelMySelf");
        lines.push_back("del " + Quoted(plan.RunningExe));
        lines.push_back("if exist " + Quoted(plan.RunningExe) + " goto DelMySelf");
    }
    if (!plan.OldExe.empty()) {
        lines.push_back(":DelMyOldExe");
        lines.push_back("del " + Quoted(plan.OldExe));
        lines.push_back("if exist " + Quoted(plan.OldExe) + " goto DelMyOldExe");
    }
    for (size_t i = 0; i < plan.Destinations.size(); ++i) {
        const std::string n = std::to_string(i);
        lines.push_back(":DeleteDest" + n);
        lines.push_back("del " + Quoted(plan.Destinations[i]));
        lines.push_back("if exist " + Quoted(plan.Destinations[i]) + " goto DeleteDest" + n);
    }
    // A move is written only for positions present in both lists.
    for (size_t i = 0; i < plan.Sources.size() && i < plan.Destinations.size(); ++i) {
        const std::string n = std::to_string(i);
        lines.push_back(":moveFile" + n);
        lines.push_back("move " + Quoted(plan.Sources[i]) + " " + Quoted(plan.Destinations[i]));
        lines.push_back("if exist " + Quoted(plan.Sources[i]) + " goto moveFile" + n);
    }
    if (IsFolderToClear(plan))
        lines.push_back("rd/s/q " + Quoted(plan.ExtractPath));
    // The new launcher is started by its quoted path; %0 then deletes the running script file
    // itself.
    lines.push_back(Quoted(plan.NewLauncher));
    lines.push_back("del %0");
    return lines;
}

std::string ReplaceScriptText(const TReplacePlan& plan) {
    std::string text;
    for (const std::string& line : ReplaceScriptLines(plan))
        text += Utf8ToAnsi(line).value_or(line) + "\r\n";
    return text;
}

} // namespace tarn
