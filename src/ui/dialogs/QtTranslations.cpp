/*
 * Tries the launcher's translations folder, then Qt's own translation path, and installs the first
 * qtbase_zh_CN file that both loads and installs.
 */
#include "ui/dialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarn {
namespace {

constexpr const char* kQtBaseFile = "qtbase_zh_CN";

} // namespace

QTranslator* InstallQtTranslations(const QString& launcherFolder) {
    const QString folders[] = {QDir(launcherFolder).filePath(QStringLiteral("translations")),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(kQtBaseFile), folder) &&
            QCoreApplication::installTranslator(translator))
            return translator;
        // A translator that failed is freed at once rather than left for the application to
        // delete.
        delete translator;
    }
    return nullptr;
}

} // namespace tarn
