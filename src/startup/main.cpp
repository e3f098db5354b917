#include "startup/Launcher.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnwick"));
    return tarn::RunLauncher();
}
