/*
 * Sets up the frame the account dialogs share: window flags chosen from the border kind and the
 * stay-on-top choice, the dialog font and a fixed size. It also provides Say, which passes
 * messages to the replaceable MessageBox function.
 */
#include "ui/dialogs/AccountDialogBase.h"

#include "ui/dialogs/DialogControls.h"

namespace tarn {
namespace {

Qt::WindowFlags FlagsFor(TAccountDialogBase::TBorder border, bool stayOnTop) {
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (border == TAccountDialogBase::TBorder::Single)
        flags |= Qt::WindowMinimizeButtonHint;
    if (stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

} // namespace

TAccountDialogBase::TAccountDialogBase(QWidget* parent, const char* name, const QString& caption,
                                       const QSize& clientSize, TBorder border, bool stayOnTop)
    : QDialog(parent, FlagsFor(border, stayOnTop)) {
    setObjectName(name);
    setWindowTitle(caption);
    setFont(DialogFont());
    // The size is fixed so the player cannot resize the dialog, and the absolute positions the
    // dialogs give their controls stay in place.
    setFixedSize(clientSize);
}

void TAccountDialogBase::Say(const QString& text, const QString& caption, TBoxIcon icon) {
    MessageBox(this, text, caption, icon);
}

} // namespace tarn
