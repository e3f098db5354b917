/*
 * Shows a tab control whose visible page lists sub-accounts by nickname above a confirm button;
 * the second tab exists but is hidden. SelectSmaillAccount copies the entries and fills the list.
 * Each change of the current row hands the matching entry to the account requests. A double-click,
 * the button or Enter on the list calls GotoSecLogin, which asks the requests to start the game
 * and closes the dialog.
 */
#include "ui/dialogs/FrmSmallAccount.h"

#include "app/AccountRequests.h"
#include "ui/dialogs/DialogControls.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarn {
namespace {

constexpr int kItemHeight = 22;
// Tab index of the add page, the second tab the constructor adds.
constexpr int kAddPage = 1;

} // namespace

TFrmSmallAccount::TFrmSmallAccount(IuAccountRequests& requests, QWidget* parent)
    : TAccountDialogBase(parent, "FrmSmallAccount", QStringLiteral("可用账号选择"), {180, 160},
                         TBorder::Single, true),
      FRequests(requests) {
    FPageControl1 = new QTabWidget(this);
    FPageControl1->setObjectName("PageControl1");
    FPageControl1->setGeometry(0, 0, 180, 160);

    auto* loginPage = new QWidget();
    loginPage->setObjectName("ts1");
    auto* layout = new QVBoxLayout(loginPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FListBox1 = new QListWidget(loginPage);
    FListBox1->setObjectName("ListBox1");
    FListBox1->setUniformItemSizes(true);
    layout->addWidget(FListBox1);
    auto* confirm = MakeButton(loginPage, "Button1", QStringLiteral("确认登录游戏"), {});
    confirm->setFixedHeight(25);
    layout->addWidget(confirm);
    FPageControl1->addTab(loginPage, QStringLiteral("登录"));

    auto* addPage = new QWidget();
    addPage->setObjectName("ts2");
    FPageControl1->addTab(addPage, QStringLiteral("添加小号"));
    FPageControl1->setTabVisible(kAddPage, false);

    // Bound to currentRowChanged rather than to clicks, so the arrow keys also hand over the
    // highlighted entry.
    connect(FListBox1, &QListWidget::currentRowChanged, this, &TFrmSmallAccount::ListBox1Click);
    connect(FListBox1, &QListWidget::itemDoubleClicked, this, &TFrmSmallAccount::GotoSecLogin);
    connect(confirm, &QPushButton::clicked, this, &TFrmSmallAccount::GotoSecLogin);
    FListBox1->installEventFilter(this);
    // The list takes the keys: the arrows pick an entry and Enter confirms it.
    FListBox1->setFocus();
}

void TFrmSmallAccount::SelectSmaillAccount(const std::vector<TSmallInfo>& entries) {
    // The entries are stored before the list changes, because clearing and selecting emit
    // currentRowChanged, and ListBox1Click indexes FEntries.
    FEntries = entries;
    FListBox1->clear();
    for (const TSmallInfo& entry : FEntries) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.nickname), FListBox1);
        // Fixed row height; a width of 0 leaves the width to the list.
        item->setSizeHint({0, kItemHeight});
    }
    // Selecting the first entry runs the click handling, which takes it as the sub-account.
    FListBox1->setCurrentRow(0);
}

void TFrmSmallAccount::ListBox1Click() {
    const int row = FListBox1->currentRow();
    // Guards against the -1 row of a cleared or empty list, and against any row beyond the stored
    // entries.
    if (row < 0 || row >= static_cast<int>(FEntries.size()))
        return;
    FRequests.SelectSmallAccount(FEntries[static_cast<size_t>(row)]);
}

void TFrmSmallAccount::GotoSecLogin() {
    FRequests.StartGame();
    close();
}

bool TFrmSmallAccount::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the list confirms its entry; the dialog's default button must not see the key
    // as well, or the game would start twice.
    if (watched == FListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on a list with no current row starts nothing, but the key is still consumed.
            if (FListBox1->currentRow() >= 0)
                GotoSecLogin();
            return true;
        }
    }
    return TAccountDialogBase::eventFilter(watched, event);
}

} // namespace tarn
