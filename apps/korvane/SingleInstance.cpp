#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace kvn {

namespace {

QString ServerName(const QString& home) {
    const QByteArray h = QCryptographicHash::hash(QDir(home).absolutePath().toUtf8(),
                                                  QCryptographicHash::Sha1)
                             .toHex()
                             .left(16);
    return QStringLiteral("korvane-") + QString::fromLatin1(h);
}

} // namespace

SingleInstance::SingleInstance(const QString& homeDir)
    : serverName_(ServerName(homeDir)), lock_(QDir(homeDir).filePath(QStringLiteral("korvane.lock"))) {
    lock_.setStaleLockTime(0); // a lock of a crashed copy is taken over (its process is gone)
}

bool SingleInstance::claim() {
    if (!lock_.tryLock(100)) {
        QLocalSocket s;
        s.connectToServer(serverName_);
        if (s.waitForConnected(1000)) {
            s.write("raise\n");
            s.waitForBytesWritten(1000);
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
