#pragma once

#include "account/SmallInfo.h"
#include "ui/dialogs/AccountDialogBase.h"

#include <vector>

class QListWidget;
class QTabWidget;

namespace tarn {

class IuAccountRequests;

// The choice of a sub-account after a login that offered several. The highlighted entry is
// handed to the account requests as the sub-account; confirming it starts the game with it.
class TFrmSmallAccount : public TAccountDialogBase {
public:
    explicit TFrmSmallAccount(IuAccountRequests& requests, QWidget* parent = nullptr);

    // Lists the entries (by nickname) and takes the first as the sub-account.
    void SelectSmaillAccount(const std::vector<TSmallInfo>& entries);
    void GotoSecLogin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListBox1Click();

    IuAccountRequests& FRequests;
    QTabWidget* FPageControl1;
    QListWidget* FListBox1;
    std::vector<TSmallInfo> FEntries;
};

} // namespace tarn
