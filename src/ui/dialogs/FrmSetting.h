#pragma once

#include "app/LocalSettings.h"
#include "platform/DisplayModes.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace tarn {

// The game-settings dialog: windowed or full screen, vertical sync, 3D acceleration and the
// display size. Ending with OK copies the controls into the display state it edits; the caller
// then saves the settings file. Cancel, Escape and closing the window leave the state alone.
class TFrmSetting : public QDialog {
    Q_OBJECT

public:
    // modes: what the display offers, from which the size list is built once.
    explicit TFrmSetting(TDisplayState& state, const std::vector<TDisplayMode>& modes = {},
                         QWidget* parent = nullptr);

    // Sets the controls from state; called before each showing.
    void LoadConfig(const TDisplayState& state);

    void done(int result) override;

signals:
    // The player asked to choose the game folder again (the link label was clicked).
    void GameFolderRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const std::vector<TDisplayMode>& modes);
    void FormCloseQuery();

    TDisplayState& FState;
    QCheckBox* FChkMainI;
    QCheckBox* FChkWindow;
    QComboBox* FCbbScreenSize;
    QCheckBox* FChkVBlank;
    QCheckBox* FChk3D;
    QLabel* FLabHomePath;
};

} // namespace tarn
