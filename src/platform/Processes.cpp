#include "platform/Processes.h"

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/wait.h>
#include <system_error>
#include <thread>

namespace tarn {

bool ProcessStillRunning(int64_t pid) {
    // 0 and negative ids name process groups to waitpid and kill, and a wider id would be
    // cut down to some unrelated process.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    const auto id = static_cast<pid_t>(pid);
    int status = 0;
    pid_t result;
    do
        result = waitpid(id, &status, WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (result == id)
        return false;
    // Not our child: it exists as long as it can be signalled, or refuses us the right to.
    return kill(id, 0) == 0 || errno == EPERM;
}

void ReapInBackground(int64_t pid, std::function<void()> onFailure) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return;
    try {
        std::thread([id = static_cast<pid_t>(pid), onFailure = std::move(onFailure)] {
            int status = 0;
            pid_t result;
            do
                result = waitpid(id, &status, 0);
            while (result < 0 && errno == EINTR);
            const bool succeeded = result == id && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!succeeded && onFailure)
                onFailure();
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays unreaped until the launcher ends.
    }
}

} // namespace tarn
