#include "ui/dialogs/MessageBox.h"

#include <QMessageBox>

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
    box.exec();
}

} // namespace tarn
