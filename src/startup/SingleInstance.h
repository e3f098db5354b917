#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace tarn {

// One launcher per operator title: a lock file held for the life of the process, and a local
// socket on which a later copy asks the running one to raise its windows.
class TSingleInstance : public QObject {
public:
    // name is the instance name ("_Tarn_LOGIN_" and the title); folder holds the lock and the
    // socket (the runtime folder, or the private folder when there is none).
    TSingleInstance(const QString& name, const QString& folder);
    ~TSingleInstance() override;

    // True when this process is the first with the name; otherwise the running one has been
    // asked to raise its windows and false is returned.
    bool Acquire();

    std::function<void()> OnRaiseRequested;

    // The runtime folder of the session, or the private folder.
    static QString DefaultFolder();

private:
    QString FBase;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};

} // namespace tarn
