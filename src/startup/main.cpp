/*
 * Entry point. It answers --help or -h with the usage text and exits 0 before any QApplication
 * exists, so help works without a display. Otherwise it passes the arguments to QApplication and
 * runs the launcher under the application name "tarnwick".
 */
#include "startup/Launcher.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage = R"(Usage: tarnwick

The game launcher. It takes no options: everything it needs is branded into the executable
with tarn-pack (configuration, skin, repair kits). An executable without a configuration
ends at once. Settings, the server-list cache and the log live in $XDG_CACHE_HOME/tarnwick/.
)";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnwick"));
    return tarn::RunLauncher();
}
