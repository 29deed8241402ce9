/*
 * Keeps one process running per user and resource folder. claim() first tries to reach a running
 * process through a local socket and ask it to come forward. Only when nothing answers does it
 * remove any leftover socket and start listening. Both sides meet because each computes the same
 * name with serverName(). A lock file beside the socket keeps two simultaneous starts from both
 * finding no answer and both listening. The server turns each well-formed request into
 * activationRequested.
 */
#include "helpers/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

// Bound, in milliseconds, on each wait: for the lock, the connection, the write and the
// disconnect.
constexpr int kWaitMs = 2000;
const QByteArray kActivate = QByteArrayLiteral("activate\n");

QString userId() {
#if defined(Q_OS_UNIX)
  return QString::number(::getuid());
#else
  return qEnvironmentVariable("USERNAME");
#endif
}

}  // namespace

QString SingleInstance::serverName(const QString& resourceFolder) {
  // The first 12 hex digits of the SHA-1 of the cleaned path, so "a/b/" and "a/b" give the same
  // name.
  const QByteArray folderHash =
      QCryptographicHash::hash(QDir::cleanPath(resourceFolder).toUtf8(), QCryptographicHash::Sha1)
          .toHex()
          .left(12);
  const QString name =
      QStringLiteral("parlune-%1-%2").arg(userId(), QString::fromLatin1(folderHash));
#if defined(Q_OS_UNIX)
  // Only the user can enter the runtime folder (Qt makes it so, or warns).
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && QDir().mkpath(runtime)) return QDir(runtime).filePath(name);
#endif
  return name;
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

bool SingleInstance::claim() {
  // Two starts at the same moment must not both take over the socket.
  QLockFile lock(name_ + QStringLiteral(".lock"));
  lock.setStaleLockTime(10000);
  // The start goes on even when the lock was not won in time, so a lock that cannot be taken never
  // blocks it.
  const bool locked = lock.tryLock(kWaitMs);
  // When a running process answers, no server is made and the lock, if held, is released as `lock`
  // goes out of scope.
  if (askRunningInstance()) return false;
  listen();
  // Released only after listen(), so a start that waited for the lock finds the server already
  // there.
  if (locked) lock.unlock();
  return true;
}

bool SingleInstance::askRunningInstance() const {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(kActivate);
  const bool sent = socket.waitForBytesWritten(kWaitMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMs);
  return sent;
}

void SingleInstance::listen() {
  // Nothing answered: a socket file there is left over from a run that crashed.
  QLocalServer::removeServer(name_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    problem_ = QStringLiteral("Later starts cannot reach this window through %1: %2.")
                   .arg(QDir::toNativeSeparators(name_), server_->errorString());
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Only the one short request is read; anything longer is not ours.
        if (!socket->canReadLine() && socket->bytesAvailable() < kActivate.size()) return;
        const QByteArray request = socket->read(kActivate.size());
        socket->disconnectFromServer();
        if (request == kActivate) emit activationRequested();
      });
    }
  });
}
