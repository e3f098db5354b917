#pragma once

#include "log/MessageType.h"

#include <QString>

namespace tarn {

class IuMainWindow;

// What every flow needs of the application it runs in. Each flow widens it by the few
// operations of its own, so that a flow sees only what it uses of the coordinator.
class IuFlowHost {
public:
    virtual ~IuFlowHost() = default;

    // The status line; safe from any thread.
    virtual void Print(TMessageType kind, const QString& message) = 0;
    // The skinned main window; nullptr until it exists.
    virtual IuMainWindow* MainForm() const = 0;
    // True once the launcher closes: nothing begun before it may act after it.
    virtual bool Closing() const = 0;
};

} // namespace tarn
