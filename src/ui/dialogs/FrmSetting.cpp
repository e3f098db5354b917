/*
 * Builds a fixed-size settings dialog over a TDisplayState held by reference, so the state must
 * outlive the dialog. The constructor lays out the controls and fills the size list once from the
 * display modes. LoadConfig sets the controls before a showing, and only an accepted close copies
 * them back into the held state, through done and FormCloseQuery. The dialog filters the
 * underlined label's events: it recolours the label under the pointer and emits
 * GameFolderRequested on a click.
 */
#include "ui/dialogs/FrmSetting.h"

#include "ui/dialogs/DialogControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace tarn {
namespace {

// Formats a size as "800x600": the list entries, LoadConfig's lookup and the text handed to
// ParseResolution on OK all use this one form.
QString SizeText(int width, int height) {
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    // Every box starts checked; LoadConfig then resets all of them except chkMainI.
    box->setChecked(true);
    return box;
}

} // namespace

TFrmSetting::TFrmSetting(TDisplayState& state, const std::vector<TDisplayMode>& modes,
                         QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FState(state) {
    setObjectName("FrmSetting");
    setWindowTitle(QStringLiteral("游戏设置"));
    setFont(DialogFont());
    setFixedSize(258, 169);

    FChkMainI = MakeCheckBox(this, "chkMainI", QStringLiteral("经典界面"), {8, 11, 97, 17});
    FChkMainI->setEnabled(false);
    FChkWindow = MakeCheckBox(this, "chkWindow", QStringLiteral("窗口模式"), {134, 11, 97, 17});

    auto* labelDisplaySize = new QLabel(QStringLiteral("分辨率"), this);
    labelDisplaySize->setObjectName("LabelDisplaySize");
    labelDisplaySize->move(8, 38);
    labelDisplaySize->adjustSize();

    FCbbScreenSize = new QComboBox(this);
    FCbbScreenSize->setObjectName("cbbScreenSize");
    FCbbScreenSize->setGeometry(72, 34, 178, 21);

    FChkVBlank = MakeCheckBox(this, "chkVBlank", QStringLiteral("垂直同步"), {8, 61, 97, 17});
    FChk3D = MakeCheckBox(this, "chk3D", QStringLiteral("3D加速"), {8, 84, 97, 17});

    FLabHomePath = new QLabel(QStringLiteral("重新选择游戏目录"), this);
    FLabHomePath->setObjectName("LabHomePath");
    FLabHomePath->setGeometry(8, 107, 129, 13);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    FLabHomePath->setFont(linkFont);
    FLabHomePath->installEventFilter(this);

    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 128, 242, 2);

    auto* ok = MakeButton(this, "BitBtn1", QStringLiteral("确定"), {94, 136, 75, 25});
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = MakeButton(this, "BitBtn2", QStringLiteral("取消"), {175, 136, 75, 25});
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* const order[] = {FChkMainI, FChkWindow, FCbbScreenSize, FChkVBlank,
                              FChk3D,    ok,         cancel};
    // Chains each control to the next, so Tab runs from the classic-interface box to Cancel; the
    // link label is left out of the chain.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    FormCreate(modes);
}

void TFrmSetting::FormCreate(const std::vector<TDisplayMode>& modes) {
    // Modes that differ only in colour depth or refresh rate are one size to the player.
    std::vector<std::pair<int, int>> sizes;
    for (const TDisplayMode& mode : modes) {
        const std::pair size(mode.Width, mode.Height);
        // Keeps only widths above 640, and each width-height pair once. Modes 640x480, 800x600 at
        // 16 and 32 bits, and 1024x768 give the entries 800x600 and 1024x768.
        if (mode.Width > 640 && std::ranges::find(sizes, size) == sizes.end())
            sizes.push_back(size);
    }
    // Pairs sort by width, then height, so 1280x720 comes before 1280x1024.
    std::ranges::sort(sizes);
    for (const auto& [width, height] : sizes)
        FCbbScreenSize->addItem(SizeText(width, height));
    // With no mode wider than 640, or no modes at all, two fixed sizes are offered, so the list is
    // never empty.
    if (sizes.empty())
        FCbbScreenSize->addItems({QStringLiteral("800x600"), QStringLiteral("1024x768")});
}

void TFrmSetting::LoadConfig(const TDisplayState& state) {
    FChkWindow->setChecked(!state.FullScreen);
    FChkVBlank->setChecked(state.VerticalSync);
    FChk3D->setChecked(state.Acceleration3D);
    // Looks up the saved size by exact text. A saved 1366x768 that is not listed falls back to
    // 1024x768. If that is missing too, max turns -1 into the first entry, which exists because
    // the list is never empty.
    int index = FCbbScreenSize->findText(SizeText(state.DisplayWidth, state.DisplayHeight));
    if (index < 0)
        index = FCbbScreenSize->findText(QStringLiteral("1024x768"));
    FCbbScreenSize->setCurrentIndex(std::max(index, 0));
}

// Every way the dialog ends passes through here. The state is written before QDialog::done, so it
// is in place when exec returns or finished is emitted.
void TFrmSetting::done(int result) {
    if (result == Accepted)
        FormCloseQuery();
    QDialog::done(result);
}

void TFrmSetting::FormCloseQuery() {
    // The classic-interface box is created checked and disabled, and nothing unchecks it, so this
    // writes false.
    FState.ClassicInterface = !FChkMainI->isChecked();
    FState.FullScreen = !FChkWindow->isChecked();
    FState.VerticalSync = FChkVBlank->isChecked();
    FState.Acceleration3D = FChk3D->isChecked();
    const TResolution size = ParseResolution(FCbbScreenSize->currentText().toStdString());
    FState.DisplayWidth = size.Width;
    FState.DisplayHeight = size.Height;
}

bool TFrmSetting::eventFilter(QObject* watched, QEvent* event) {
    // The link label changes colour under the pointer; a click offers the folder choice.
    if (watched == FLabHomePath && event->type() == QEvent::MouseButtonRelease)
        emit GameFolderRequested();
    if (watched == FLabHomePath &&
        (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        QPalette palette = FLabHomePath->palette();
        palette.setColor(QPalette::WindowText,
                         event->type() == QEvent::Enter ? Qt::blue : Qt::black);
        FLabHomePath->setPalette(palette);
    }
    // The base result is returned, so the label still receives the events watched here.
    return QDialog::eventFilter(watched, event);
}

} // namespace tarn
