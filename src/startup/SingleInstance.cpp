/*
 * Keeps one launcher per name on POSIX systems. The first process takes a lock file whose path
 * comes from a hash of the name, and it listens on a local socket beside that file. A later
 * process that cannot take the lock connects to the socket, sends a raise request and gives up.
 * TState holds the derived base path, the lock and the server. The constructor only computes the
 * path, so nothing is locked or listened on until Acquire runs. Incoming requests do something
 * only when the caller has set OnRaiseRequested.
 */
#include "startup/SingleInstance.h"

#include "log/LogText.h"
#include "platform/UserFolders.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace tarn {
namespace {

// In milliseconds: a later copy waits this long for the connection, and the same again for its
// request to be written.
constexpr int kRaiseWaitMs = 2000;
// The running copy only checks that what it reads contains "raise", so the line feed is not needed
// by the reader.
const QByteArray kRaiseRequest = "raise\n";

// The title is the operator's text: hashed, it can neither leave the folder nor clash with a
// file name rule.
QString BaseName(const QString& name, const QString& folder) {
    // 32 hex digits are the first 16 bytes of the SHA-256 digest. Example: folder "/run/user/1000"
    // gives "/run/user/1000/tarnwick-" followed by those digits, and the lock and socket add
    // ".lock" and ".sock" to it.
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return folder + (folder.endsWith('/') ? "" : "/") + "tarnwick-" + QString::fromLatin1(digest);
}

} // namespace

struct TSingleInstance::TState {
    // The lock is only constructed here; Acquire is what takes it.
    explicit TState(const QString& base) : Base(base), Lock(base + ".lock") {}
    QString Base;
    QLockFile Lock;
    // Set only by an Acquire that won the lock; the server is a Qt child of the TSingleInstance.
    QLocalServer* Server = nullptr;
};

TSingleInstance::TSingleInstance(const QString& name, const QString& folder)
    : F(std::make_unique<TState>(BaseName(name, folder))) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultFolder() {
    // An unset variable and an empty one both fall back to the private folder.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QString::fromLocal8Bit(runtime);
    return QString::fromStdString(UserPrivateFolder());
}

void TSingleInstance::AnnounceWindow(QWidget&) {
    // A later copy reaches this one through the socket, whatever its windows are.
}

bool TSingleInstance::Acquire() {
    // A timeout of 0 means a lock held by another process fails at once instead of waiting.
    if (!F->Lock.tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(F->Base + ".sock");
        // Whether or not the running copy is reached, this copy answers false and is expected to
        // end.
        if (socket.waitForConnected(kRaiseWaitMs)) {
            socket.write(kRaiseRequest);
            socket.waitForBytesWritten(kRaiseWaitMs);
            socket.disconnectFromServer();
        }
        return false;
    }
    F->Server = new QLocalServer(this);
    F->Server->setSocketOptions(QLocalServer::UserAccessOption);
    // Removes any socket file left at this path so that it cannot make listen fail. Holding the
    // lock keeps this from taking the socket away from a running copy.
    QLocalServer::removeServer(F->Base + ".sock");
    // A failed listen is only logged: this copy still counts as the first, but later copies cannot
    // raise it.
    if (!F->Server->listen(F->Base + ".sock"))
        LogFormat("instance socket: %s", F->Server->errorString().toStdString().c_str());
    connect(F->Server, &QLocalServer::newConnection, this, [this] {
        // Takes every pending connection. Each peer lives until it disconnects and then deletes
        // itself.
        while (QLocalSocket* peer = F->Server->nextPendingConnection()) {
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
