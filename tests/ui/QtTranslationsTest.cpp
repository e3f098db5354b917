// Qt's own texts in Chinese: the standard buttons of message boxes and dialogs, and the
// launcher's own message box also where Qt's translations are missing.

#include "ui/dialogs/QtTranslations.h"

#include "ui/dialogs/MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace tarn {
namespace {

// Path of the system's zh_CN translation file for qtbase; the test is skipped when it is absent.
const QString kSystemFile = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm";

// A freshly built button box looks up its standard texts through the translators installed at that
// moment, so its texts show which translation is active.
QStringList StandardButtonTexts() {
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return {buttons.button(QDialogButtonBox::Ok)->text(),
            buttons.button(QDialogButtonBox::Cancel)->text()};
}

// First case: a launcher folder holding translations/qtbase_zh_CN.qm, which is used. Second case:
// an empty folder, which falls back to the system file.
TEST(QtTranslations, StandardButtonsSpeakChineseFromTheLauncherFolderOrTheSystem) {
    if (!QFile::exists(kSystemFile))
        GTEST_SKIP() << "Debian's qt6-translations-l10n is not installed";
    QTemporaryDir shipped;
    ASSERT_TRUE(QDir(shipped.path()).mkdir("translations"));
    ASSERT_TRUE(QFile::copy(kSystemFile, shipped.filePath("translations/qtbase_zh_CN.qm")));
    QTemporaryDir empty;
    const struct {
        QString LauncherFolder;
        QString LoadedFrom;
    } cases[] = {
        {shipped.path(), shipped.filePath("translations/qtbase_zh_CN.qm")},
        {empty.path(), kSystemFile},
    };
    for (const auto& c : cases) {
        QTranslator* translator = InstallQtTranslations(c.LauncherFolder);
        ASSERT_NE(translator, nullptr);
        // Canonical paths are compared because a temporary directory's path may go through
        // symbolic links.
        EXPECT_EQ(QFileInfo(translator->filePath()).canonicalFilePath(),
                  QFileInfo(c.LoadedFrom).canonicalFilePath());
        EXPECT_EQ(StandardButtonTexts(), QStringList({"确定", "取消"}));
        // Removing and deleting the translator lets the next case start clean; the English texts
        // after the loop show the removal worked.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(StandardButtonTexts(), QStringList({"OK", "Cancel"}));
}

TEST(QtTranslations, TheLaunchersMessageBoxSaysOkInChineseEvenWithoutThem) {
    QWidget owner;
    QFont skinFont(QStringLiteral("WenQuanYi Micro Hei"), 11);
    owner.setFont(skinFont);
    QString button;
    QFont boxFont;
    // ShowApplicationMessageBox blocks in a modal loop. A zero-delay single shot runs inside that
    // loop, so it can read the open box and close it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        button = box->button(QMessageBox::Ok)->text();
        boxFont = box->font();
        box->done(QMessageBox::Ok);
    });
    ShowApplicationMessageBox(&owner, "text", "提示", TBoxIcon::biNone);
    EXPECT_EQ(button, "确定");
    // The box is expected to say OK in Chinese even without Qt's translations, and to use the
    // owner's font.
    EXPECT_EQ(boxFont, skinFont); // the face of the window it belongs to
}

} // namespace
} // namespace tarn
