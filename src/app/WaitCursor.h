#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace tarn {

// The wait cursor over every window of a GUI run.
class TWaitCursor {
public:
    TWaitCursor() : FGui(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (FGui)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor() {
        if (FGui)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool FGui;
};

} // namespace tarn
