#include "log/LogText.h"
#include "platform/CodePage.h"
#include "platform/Executable.h"
#include "platform/HiddenScript.h"
#include "update/SelfUpdate.h"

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
    if (!StartHiddenScript(script, FolderOf(plan.NewLauncher), why))
        return false;
    LogFormat("started the replacement script for %s", plan.NewLauncher.c_str());
    return true;
}

} // namespace tarn
