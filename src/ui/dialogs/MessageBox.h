#pragma once

#include "app/MainWindowPort.h"

#include <QString>
#include <functional>

class QWidget;

namespace tarn {

// How a window shows a message to the player. Windows hold one of these so that whoever owns
// them can route the messages elsewhere; the default is the application message box.
using TMessageBoxFn = std::function<void(QWidget* parent, const QString& text,
                                         const QString& caption, TBoxIcon icon)>;

// A modal application message box with an OK button; returns when the player has closed it.
void ShowApplicationMessageBox(QWidget* parent, const QString& text, const QString& caption,
                               TBoxIcon icon);

} // namespace tarn
