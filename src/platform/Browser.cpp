#include "platform/Browser.h"

#include "platform/Processes.h"

#include <spawn.h>

extern char** environ;

namespace tarn {

bool OpenUrlInBrowser(const std::string& address, std::function<void()> noBrowser) {
    if (!IsWebAddress(address))
        return false;
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener usually hands over to a running browser and ends at once; it fails when no
    // browser is installed.
    ReapInBackground(pid, std::move(noBrowser));
    return true;
}

} // namespace tarn
