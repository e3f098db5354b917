#include "startup/SingleInstance.h"

#include "log/LogText.h"
#include "platform/InstanceMutex.h"

#include <QWidget>

namespace tarn {

struct TSingleInstance::TState {
    std::string Name;
    std::unique_ptr<TInstanceMutex> Mutex;
};

TSingleInstance::TSingleInstance(const QString& name, const QString&)
    : F(std::make_unique<TState>(TState{name.toStdString(), nullptr})) {}

TSingleInstance::~TSingleInstance() = default;

// The mutex lives in the system's object namespace; no folder is needed.
QString TSingleInstance::DefaultFolder() {
    return {};
}

bool TSingleInstance::Acquire() {
    F->Mutex = std::make_unique<TInstanceMutex>(F->Name);
    if (F->Mutex->First())
        return true;
    // This copy was just started by the player and may still take the foreground, which the
    // running launcher could not do for itself.
    const int raised = RaiseInstanceWindows(F->Name);
    LogFormat("raised %d window(s) of the running launcher", raised);
    return false;
}

void TSingleInstance::AnnounceWindow(QWidget& window) {
    MarkInstanceWindow(reinterpret_cast<void*>(window.winId()), F->Name);
}

} // namespace tarn
