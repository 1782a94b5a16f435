#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace kvn {

namespace {

// The home's own path (links resolved), hashed: the same for every way of naming the home,
// different for a copy of it.
QString HomeKey(const QString& home) {
    QString path = QFileInfo(home).canonicalFilePath();
    if (path.isEmpty()) path = QDir(home).absolutePath();
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

SingleInstance::SingleInstance(const QString& homeDir)
    : serverName_(QStringLiteral("korvane-") + HomeKey(homeDir)),
      lockPath_(QDir(homeDir).filePath(QStringLiteral("korvane-") + HomeKey(homeDir) +
                                       QStringLiteral(".lock"))),
      lock_(lockPath_) {
    lock_.setStaleLockTime(0); // a lock of a crashed copy is taken over (its process is gone)
}

bool SingleInstance::claim() {
    if (!lock_.tryLock(100)) {
        QLocalSocket s;
        s.connectToServer(serverName_);
        if (s.waitForConnected(1000)) {
            s.write("raise\n");
            raised_ = s.waitForBytesWritten(1000);
            s.disconnectFromServer();
        }
        return false;
    }
    server_ = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(serverName_);
    server_->listen(serverName_);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* c = server_->nextPendingConnection()) {
            connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            if (raise_) raise_();
        }
    });
    return true;
}

} // namespace kvn
