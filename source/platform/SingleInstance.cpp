#include "SingleInstance.h"

#include "Trace.h"
#include "WinMessage.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

TSingleInstance::TSingleInstance(QString name, QObject* parent)
    : QObject(parent), FName(std::move(name))
{
}

TSingleInstance::~TSingleInstance() = default;

static QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/rvdesk-") + qEnvironmentVariable("USER");
    QDir().mkpath(dir);
    return dir;
}

QString TSingleInstance::LockPath() const
{
    return runtimeFolder() + u'/' + FName + QStringLiteral(".lock");
}

QString TSingleInstance::SocketPath() const
{
    return runtimeFolder() + u'/' + FName + QStringLiteral(".socket");
}

bool TSingleInstance::CheckSingleInstance()
{
    FLock = std::make_unique<QLockFile>(LockPath());
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(0)) {
        if (FLock->error() == QLockFile::LockFailedError)
            return false;
        Trace::SendWarning(QStringLiteral("Single-instance lock not available: ") + LockPath());
        return true;
    }
    // The lock is ours, so a socket left behind by a crashed instance is stale.
    QLocalServer::removeServer(SocketPath());
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(SocketPath())) {
        Trace::SendWarning(QStringLiteral("Single-instance socket: ") + FServer->errorString());
        return true;
    }
    connect(FServer.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = FServer->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                while (s->canReadLine()) {
                    const QList<QByteArray> parts = s->readLine().trimmed().split(' ');
                    if (parts.size() == 3)
                        emit MessageReceived(parts[0].toInt(), parts[1].toLongLong(),
                                             parts[2].toLongLong());
                }
            });
        }
    });
    return true;
}

bool TSingleInstance::SignalRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(QByteArray::number(WM_BRINGTOFRONT) + " 0 0\n");
    const bool ok = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return ok;
}
