#include "config/Utf8Path.h"
#include "log/LogText.h"
#include "platform/CodePage.h"
#include "platform/Executable.h"
#include "platform/HiddenScript.h"
#include "update/SelfUpdate.h"

#include <filesystem>

namespace tarn {

bool PerformReplacePlan(const TReplacePlan& plan, std::string* why) {
    // A line the code page cannot spell would name another file, or none, in the script.
    std::string script;
    for (const std::string& line : ReplaceScriptLines(plan)) {
        const std::optional<std::string> ansi = Utf8ToAnsi(line);
        if (!ansi) {
            if (why)
                *why = "the system code page cannot spell " + line;
            return false;
        }
        script += *ansi + "\r\n";
    }
    // The script's move makes no folders, and retries a move into a missing one for ever: an
    // archive's files in folders the launcher's folder does not have yet get them now.
    for (const std::string& destination : plan.Destinations) {
        std::error_code error;
        std::filesystem::create_directories(Utf8Path(destination).parent_path(), error);
        if (error) {
            if (why)
                *why = "cannot make the folder of " + destination + " (" + error.message() + ")";
            return false;
        }
    }
    if (!StartHiddenScript(script, FolderOf(plan.NewLauncher), why))
        return false;
    LogFormat("started the replacement script for %s", plan.NewLauncher.c_str());
    return true;
}

} // namespace tarn
