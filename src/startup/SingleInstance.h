#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace tarn {

// One launcher per operator title. POSIX systems: a lock file held for the life of the process,
// and a local socket on which a later copy asks the running one to raise its windows. Windows:
// a named mutex, and a later copy raises the running one's announced window itself.
class TSingleInstance : public QObject {
public:
    // name is the instance name ("_Tarn_LOGIN_" and the title); folder holds the lock and the
    // socket (the runtime folder, or the private folder when there is none; unused on Windows).
    TSingleInstance(const QString& name, const QString& folder);
    ~TSingleInstance() override;

    // True when this process is the first with the name; otherwise the running one has been
    // brought to the front and false is returned.
    bool Acquire();

    // The window a later copy brings to the front (Windows; on POSIX systems the request comes
    // through OnRaiseRequested instead).
    void AnnounceWindow(QWidget& window);

    // Runs when a later copy asks this one to raise its windows (POSIX systems).
    std::function<void()> OnRaiseRequested;

    // The runtime folder of the session, or the private folder.
    static QString DefaultFolder();

private:
    struct TState;
    std::unique_ptr<TState> F;
};

} // namespace tarn
