#pragma once

// Scopes a flow holds while the player or the network has its turn.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace tarn {

// Counts something of the flow as open for as long as it lives.
class TBusyScope {
public:
    explicit TBusyScope(int& busy) : FBusy(busy) { ++FBusy; }
    ~TBusyScope() { --FBusy; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    int& FBusy;
};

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
