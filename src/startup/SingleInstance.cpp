#include "startup/SingleInstance.h"

#include "log/LogText.h"
#include "platform/UserFolders.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace tarn {
namespace {

constexpr int kRaiseWaitMs = 2000;
const QByteArray kRaiseRequest = "raise\n";

} // namespace

TSingleInstance::TSingleInstance(const QString& name, const QString& folder) {
    // The title is the operator's text: hashed, it can neither leave the folder nor clash
    // with a file name rule.
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    FBase = folder + (folder.endsWith('/') ? "" : "/") + "tarnwick-" + QString::fromLatin1(digest);
    FLock = std::make_unique<QLockFile>(FBase + ".lock");
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QString::fromLocal8Bit(runtime);
    return QString::fromStdString(UserPrivateFolder());
}

bool TSingleInstance::Acquire() {
    if (!FLock->tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(FBase + ".sock");
        if (socket.waitForConnected(kRaiseWaitMs)) {
            socket.write(kRaiseRequest);
            socket.waitForBytesWritten(kRaiseWaitMs);
            socket.disconnectFromServer();
        }
        return false;
    }
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(FBase + ".sock");
    if (!FServer->listen(FBase + ".sock"))
        LogFormat("instance socket: %s", FServer->errorString().toStdString().c_str());
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = FServer->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains("raise") && OnRaiseRequested)
                    OnRaiseRequested();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace tarn
