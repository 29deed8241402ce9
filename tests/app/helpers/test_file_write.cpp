// Writing, copying and making folders: every failure names the path and the system's reason.
#include <QtTest>

#include "helpers/FileWrite.h"
#include "helpers/GetBaseNames.h"

namespace {

// Parent folders are created first. Only the open is verified, so the results of mkpath and write
// go unchecked.
void writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(data);
}

}  // namespace

class TestFileWrite : public QObject {
  Q_OBJECT
 private slots:
  // A device that is full, reached through a link so that removing the target removes only
  // the link.
  void fullDeviceNamed() {
    // /dev/full is the Linux device whose writes fail with "no space". The Unbuffered mode makes
    // that failure surface from writeAll itself rather than later at close. writeAll gives the
    // system's reason alone, while copyFile adds "Could not write", the native path and a full
    // stop.
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    QVERIFY(QFile::link("/dev/full", target));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(file_write::writeAll(file, QByteArray(5000, 'x')), QString("No space left on device"));
    file.close();

    writeFile(dir.filePath("source"), QByteArray(200000, 'y'));
    QCOMPARE(file_write::copyFile(dir.filePath("source"), target),
             "Could not write " + QDir::toNativeSeparators(target) + ": No space left on device.");
    QVERIFY(!QFileInfo(target).isSymLink());  // the failed copy is gone
  }

  // The reasons come from the system. A target below a regular file gives "Not a directory", and a
  // target that is a folder gives "Is a directory".
  void copyFailures_data() {
    QTest::addColumn<QString>("source");  // below the temporary folder
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error");  // %1: the temporary folder
    QTest::newRow("missing source") << "missing"
                                    << "copy"
                                    << "Could not read %1/missing: No such file or directory.";
    QTest::newRow("target in a file") << "source"
                                      << "source/copy"
                                      << "Could not write %1/source/copy: Not a directory.";
    QTest::newRow("target is a folder") << "source"
                                        << "folder"
                                        << "Could not write %1/folder: Is a directory.";
  }
  void copyFailures() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, error);
    QTemporaryDir dir;
    writeFile(dir.filePath("source"), "data");
    QVERIFY(QDir().mkpath(dir.filePath("folder")));
    QCOMPARE(file_write::copyFile(dir.filePath(source), dir.filePath(target)),
             error.arg(QDir::toNativeSeparators(dir.path())));
  }

  // The old target is larger than the source, so an exact match proves that the copy replaces the
  // file rather than overwriting its start.
  void copyReplacesTheTarget() {
    QTemporaryDir dir;
    const QByteArray data(300000, 'a');
    writeFile(dir.filePath("source"), data);
    writeFile(dir.filePath("target"), QByteArray(500000, 'b'));
    QCOMPARE(file_write::copyFile(dir.filePath("source"), dir.filePath("target")), QString());
    QFile copy(dir.filePath("target"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), data);
  }

  // A tree copy into a place that cannot hold folders says which folder and why.
  void treeCopyNamesTheFolder() {
    // copyTree reports success as a bool and writes the reason through the pointer. The same
    // pointer is then reused for a copy that succeeds, and only its result is checked.
    QTemporaryDir dir;
    writeFile(dir.filePath("model/meta.json"), "{}");
    writeFile(dir.filePath("file"), "x");
    QString why;
    QVERIFY(!resources::copyTree(dir.filePath("model"), dir.filePath("file/model"), &why));
    QCOMPARE(why, "Could not create the folder " +
                      QDir::toNativeSeparators(dir.filePath("file/model")) + ": Not a directory.");
    QVERIFY(resources::copyTree(dir.filePath("model"), dir.filePath("copy"), &why));
    QVERIFY(QFileInfo(dir.filePath("copy/meta.json")).isFile());
  }

  // Bytes divide by 1,000,000 and print with one decimal. 4980588 gives 4.98, shown as "5.0", and
  // 15728640 gives 15.73, shown as "15.7", where dividing by 1,048,576 would give 15.0.
  void megabytes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0.0 MB";
    QTest::newRow("rounded up") << qint64(4980588) << "5.0 MB";
    QTest::newRow("rounded down") << qint64(2840000) << "2.8 MB";
    QTest::newRow("large") << qint64(15728640) << "15.7 MB";
  }
  void megabytes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(file_write::megabytes(bytes), text);
  }
};

// Only a core application object is created, since nothing here uses widgets or dialogs.
QTEST_GUILESS_MAIN(TestFileWrite)
#include "test_file_write.moc"
