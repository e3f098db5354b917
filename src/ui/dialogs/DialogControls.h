#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tarn {

// The face of the launcher's plain dialogs; where Tahoma is missing the CJK face draws.
QFont DialogFont();

// Controls placed at fixed positions, named as the dialogs' handlers know them.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry);
QLabel* MakeLabel(QWidget* parent, const QString& caption, const QPoint& at);
// maxLength 0: no limit beyond the control's own.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry, int maxLength = 0);

// Shows "*" for every character, whatever the desktop style would draw.
void MaskWithAsterisks(QLineEdit& edit);

} // namespace tarn
