#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

namespace tarn {

// "游戏目录选择": the player picks the game client folder, either the default one next to the
// launcher or any folder of the system's folder browser. The dialog only answers the choice;
// the caller makes it the client folder.
class TFrmSelPath : public QDialog {
    Q_OBJECT

public:
    // defaultPath ends with a delimiter; currentFolder is preselected in the browser when it
    // exists.
    TFrmSelPath(std::string defaultPath, int32_t channel, std::string currentFolder,
                QWidget* parent = nullptr);

    // The chosen folder with a trailing delimiter; empty until one was chosen.
    const std::string& ChosenFolder() const { return FChosenFolder; }

private:
    void btnDefaultClick();
    void btnCustomClick();

    std::string FDefaultPath;
    int32_t FChannel;
    std::string FCurrentFolder;
    std::string FChosenFolder;
};

} // namespace tarn
