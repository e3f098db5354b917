#include "ui/dialogs/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace tarn {

void ShowApplicationMessageBox(QWidget* parent, const QString& text, const QString& caption,
                               TBoxIcon icon) {
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case TBoxIcon::biNone:
        break;
    case TBoxIcon::biError:
        boxIcon = QMessageBox::Critical;
        break;
    case TBoxIcon::biInformation:
        boxIcon = QMessageBox::Information;
        break;
    case TBoxIcon::biWarning:
        boxIcon = QMessageBox::Warning;
        break;
    }
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    // The button speaks Chinese also where Qt's translations are missing, and the box takes
    // the face of the window it belongs to (the skin's font over the main window).
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (parent)
        box.setFont(parent->window()->font());
    box.exec();
}

} // namespace tarn
