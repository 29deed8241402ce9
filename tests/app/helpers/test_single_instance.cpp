// One window per user and resource folder: a later start reaches the running one and asks it
// to come to the front; a socket left by a crashed run does not keep the next start out.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QSignalSpy>
#include <QtTest>

#include "helpers/SingleInstance.h"

namespace {

// Leaves a Unix socket file at `path` with nothing listening on it, as a crashed run does.
bool leaveStaleSocket(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() >= int(sizeof address.sun_path)) return false;
  memcpy(address.sun_path, name.constData(), name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd, 1) == 0;
  ::close(fd);  // the file stays
  return bound && QFileInfo::exists(path);
}

}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  void names() {
    const QString a =
        SingleInstance::serverName("/home/ann/.local/share/Orvale/Parlune/app_resources");
    QCOMPARE(SingleInstance::serverName("/home/ann/.local/share/Orvale/Parlune/app_resources/"), a);
    QVERIFY(a != SingleInstance::serverName("/work/parlune/to_include"));
    // The user's id is part of the name; on Unix it lies in the user's runtime folder.
    QVERIFY2(QFileInfo(a).fileName().startsWith(QString("parlune-%1-").arg(::getuid())),
             qPrintable(a));
    QCOMPARE(QFileInfo(a).path(),
             QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    QVERIFY(a.size() < 100);  // within the length of a socket address
  }

  // The first start runs; the second reaches it, which comes to the front; once the first has
  // ended, a third runs again.
  void secondStartReachesTheFirst() {
    QTemporaryDir folder;
    const QString name = folder.filePath("instance");
    auto first = std::make_unique<SingleInstance>(name);
    QVERIFY(first->claim());
    QCOMPARE(first->problem(), QString());
    QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
    SingleInstance second(name);
    QVERIFY(!second.claim());
    QVERIFY(asked.count() == 1 || asked.wait(5000));
    QCOMPARE(asked.count(), 1);
    first.reset();
    SingleInstance third(name);
    QVERIFY(third.claim());
  }

  // A socket file with nothing behind it, and a lock file of a process that is gone.
  void staleSocketDoesNotBlock() {
    QTemporaryDir folder;
    const QString name = folder.filePath("instance");
    QVERIFY(leaveStaleSocket(name));
    {
      // QLockFile's own format: the process id of a process that no longer runs.
      QFile lock(name + ".lock");
      QVERIFY(lock.open(QIODevice::WriteOnly));
      lock.write("999999999\nparlune\n\n");
    }
    SingleInstance start(name);
    QVERIFY(start.claim());
    QCOMPARE(start.problem(), QString());
    QSignalSpy asked(&start, &SingleInstance::activationRequested);
    SingleInstance later(name);
    QVERIFY(!later.claim());
    QVERIFY(asked.count() == 1 || asked.wait(5000));
  }

  // Something else at the socket's path: this start still runs, and says why later starts
  // cannot reach it.
  void unusableSocketPathStillRuns() {
    QTemporaryDir folder;
    const QString name = folder.filePath("missing/instance");
    SingleInstance start(name);
    QVERIFY(start.claim());
    QVERIFY2(start.problem().contains(name), qPrintable(start.problem()));
  }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
