#pragma once

#include "ui/dialogs/MessageBox.h"

#include <QDialog>

namespace tarn {

// What the account dialogs share: the plain dialog look at a fixed size, and their messages,
// which go through MessageBox so that the owner can route them.
class TAccountDialogBase : public QDialog {
public:
    // Dialog: title and close button only; Single: the window may also be minimised.
    enum class TBorder { Dialog, Single };

    TMessageBoxFn MessageBox = ShowApplicationMessageBox;

protected:
    TAccountDialogBase(QWidget* parent, const char* name, const QString& caption,
                       const QSize& clientSize, TBorder border, bool stayOnTop);

    void Say(const QString& text, const QString& caption, TBoxIcon icon = TBoxIcon::biNone);
};

} // namespace tarn
