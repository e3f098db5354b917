/*
 * Folder choice dialog with two buttons side by side: one builds the default client folder from
 * the base path and the channel, the other opens the system folder browser. Either one sets
 * FChosenFolder and then accepts the dialog. Cancelling the browser leaves the dialog open and the
 * chosen folder unchanged.
 */
#include "ui/dialogs/FrmSelPath.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

namespace tarn {

TFrmSelPath::TFrmSelPath(std::string defaultPath, int32_t channel, std::string currentFolder,
                         QWidget* parent)
    : QDialog(parent), FDefaultPath(std::move(defaultPath)), FChannel(channel),
      FCurrentFolder(std::move(currentFolder)) {
    setObjectName("FrmSelPath");
    setWindowTitle(QStringLiteral("游戏目录选择"));
    auto* layout = new QHBoxLayout(this);
    auto* direct = new QPushButton(QStringLiteral("直接启动游戏"), this);
    direct->setObjectName("btnDefault");
    auto* custom = new QPushButton(QStringLiteral("自定义游戏目录"), this);
    custom->setObjectName("btnCustom");
    layout->addWidget(direct);
    layout->addWidget(custom);
    connect(direct, &QPushButton::clicked, this, &TFrmSelPath::btnDefaultClick);
    connect(custom, &QPushButton::clicked, this, &TFrmSelPath::btnCustomClick);
}

void TFrmSelPath::btnDefaultClick() {
    // For example, defaultPath "/games/" and channel 3 give "/games/GameClient3/", which is why
    // the base must end with a delimiter.
    FChosenFolder = FDefaultPath + "GameClient" + std::to_string(FChannel) + "/";
    accept();
}

void TFrmSelPath::btnCustomClick() {
    const QString current = QString::fromStdString(FCurrentFolder);
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择下载客户端的目录"),
        QFileInfo(current).isDir() ? current : QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    FChosenFolder = folder.toStdString();
    // folder is not empty here, so back() is valid, and the delimiter is added only when it is
    // missing.
    if (FChosenFolder.back() != '/')
        FChosenFolder += '/';
    accept();
}

} // namespace tarn
