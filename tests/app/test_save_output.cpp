// Save Output Display: the bytes written, the dialog's folder, and every kind of failure.
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestResources.h"
#include "window/FileListController.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

#ifdef Q_OS_WIN
// Every expected byte string ends with this line ending, so a saved file always gets a trailing
// line end, even for empty output.
const QByteArray kEol("\r\n");
#else
const QByteArray kEol("\n");
#endif

// The main window with its save dialog answered by `answer` and its requests recorded.
struct Fixture {
  // Members are built in declaration order, so resources and dialogs exist before the window is
  // made, and they are destroyed after it.
  TestResources resources;
  DialogRecorder dialogs;
  MainWindow window;
  // This is the path the replaced save dialog hands back; an empty string acts as a cancelled
  // dialog, as cancelledDialogWritesNothing shows.
  QString answer;
  QStringList captions, startPaths;

  Fixture() {
    // This replaces the real save dialog so nothing opens on screen; each call logs its caption
    // and start folder, letting a test count dialogs and check where they began.
    window.files().fileDialogs().dialogs.getSaveFileName =
        [this](QWidget*, const QString& caption, const QString& dir, const QString&) {
          captions << caption;
          startPaths << dir;
          return answer;
        };
  }

  // The answer is set before the action fires, so the dialog stub returns the path given to this
  // very call.
  void save(const QString& path, const QString& text) {
    window.show_processed_user_text(text);
    answer = path;
    window.actionSaveOutput->trigger();
  }
};

// A file that cannot be opened reads as a marker rather than empty bytes, so the failure message
// shows that it could not be read.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestSaveOutput : public QObject {
  Q_OBJECT

 private slots:
  void bytesOnThisPlatform_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Empty output still produces one line ending.
    QTest::newRow("empty output") << QString() << kEol;
    QTest::newRow("two lines") << "a\nb"
                               << "a" + kEol + "b" + kEol;
    QTest::newRow("blank line kept") << "a\n\nb"
                                     << "a" + kEol + kEol + "b" + kEol;
    QTest::newRow("vertical layout") << "Cats\tNNS\n.\t."
                                     << "Cats\tNNS" + kEol + ".\t." + kEol;
    // The text is written as UTF-8 with no byte-order mark in front.
    QTest::newRow("non-ASCII, no byte-order mark")
        << QString::fromUtf8("Café_NN naïve_JJ 東京_NNP")
        << QByteArray("Caf\xC3\xA9_NN na\xC3\xAFve_JJ \xE6\x9D\xB1\xE4\xBA\xAC_NNP") + kEol;
    // The no-break space keeps its UTF-8 form and is not turned into a plain space.
    QTest::newRow("no-break space kept")
        << QString::fromUtf8("10\u00a0kg_NN") << QByteArray("10\xC2\xA0kg_NN") + kEol;
  }
  void bytesOnThisPlatform() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    f.save(path, text);
    // A successful save shows no dialog of any kind; if one appears, the summary names it.
    QVERIFY2(f.dialogs.requests().isEmpty(), qPrintable(f.dialogs.summary()));
    QCOMPARE(readAll(path), bytes);
  }

  void dialogStartsInLastFolder() {
    Fixture f;
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("p"));
    f.save(dir.filePath("p/out.txt"), "x");
    // The empty answer cancels this second dialog, which exists only to record where it opened.
    f.save(QString(), "y");
    QCOMPARE(f.captions, QStringList({"Save Display Output", "Save Display Output"}));
    // The first dialog starts in the home folder with the default name; the second starts in the
    // folder of the previous save, with the same name.
    QCOMPARE(f.startPaths, QStringList({QDir::home().filePath("parlune_display_output"),
                                        dir.filePath("p/parlune_display_output")}));
  }

  void replacesExistingFile() {
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    // Writing a long text and then a short one proves the file is replaced, not overwritten in
    // place, which would leave old bytes after "b".
    f.save(path, "a much longer first text");
    f.save(path, "b");
    QCOMPARE(readAll(path), "b" + kEol);
    // No backup or temporary file is left next to the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});
  }

  void cancelledDialogWritesNothing() {
    Fixture f;
    QTemporaryDir dir;
    // A known folder is set first, so the test can check that cancelling leaves it unchanged.
    f.window.files().fileDialogs().save_directory = dir.path();
    f.save(QString(), "tagged_NN");
    QCOMPARE(f.captions.size(), 1);
    QVERIFY(f.dialogs.requests().isEmpty());
    QCOMPARE(folderListing(dir.path()), QStringList());
    QCOMPARE(f.window.files().fileDialogs().save_directory, dir.path());
  }

  void unwritableTargetsWarn_data() {
    QTest::addColumn<QString>("target");
    // Each row fails differently: the target is a folder, its parent is missing, or its parent
    // cannot be written.
    QTest::newRow("folder in place of the file") << "existing folder";
    QTest::newRow("missing folder") << "missing/out.txt";
    QTest::newRow("read-only folder") << "read-only/out.txt";
  }
  void unwritableTargetsWarn() {
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("existing folder"));
    QVERIFY(QDir(dir.path()).mkdir("read-only"));
    // The owner may read and enter this folder but not write in it, so creating out.txt there
    // fails for an ordinary user.
    QFile::setPermissions(dir.filePath("read-only"), QFile::ReadOwner | QFile::ExeOwner);
#ifdef Q_OS_UNIX
    // Root ignores the permission bits, so only the read-only row is skipped when running as root.
    if (target.startsWith("read-only") && geteuid() == 0) QSKIP("permissions do not bind root");
#endif
    Fixture f;
    const QString path = dir.filePath(target);
    f.save(path, "tagged_NN");
    // Write permission comes back before any check, so a failed comparison that returns early
    // still leaves a folder the temporary directory can remove.
    QFile::setPermissions(dir.filePath("read-only"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto warnings = f.dialogs.ofKind(dialogs::Kind::Warning);
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0].title, QString("Warning"));
    // The warning has four lines: a fixed sentence, the path, a blank line, and "Error: " followed
    // by the system's reason. A size above 10 needs at least four characters of reason after the
    // seven-character prefix.
    const QStringList lines = warnings[0].text.split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(
        lines[0],
        QString("A problem was encountered trying to save the results to the following file:"));
    QCOMPARE(lines[1], path);
    QCOMPARE(lines[2], QString());
    QVERIFY2(lines[3].startsWith("Error: ") && lines[3].size() > 10, qPrintable(lines[3]));
    // A failed save leaves the displayed output as it was.
    QCOMPARE(f.window.plainTextEditOutput->toPlainText(), QString("tagged_NN"));
    QVERIFY(QFileInfo(dir.filePath("existing folder")).isDir());
  }

#ifdef Q_OS_UNIX
  // A write that fails half-way (here: the file size limit) keeps the old file as it was and
  // leaves no temporary file behind.
  void failedWriteKeepsOldFile() {
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    f.save(path, "old");
    QCOMPARE(readAll(path), "old" + kEol);

    // The current limit is kept so it can be restored right after the oversized save.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes writing past the limit fail with an error instead of ending the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A 4096-byte soft limit against a text of 100000 bytes or more makes the write stop part-way.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    f.save(path, QString(100000, QChar('x')));
    // Limit and handler are restored before the checks, so a failing comparison cannot leave them
    // in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(f.dialogs.ofKind(dialogs::Kind::Warning).size(), 1);
    QCOMPARE(readAll(path), "old" + kEol);
    // Hidden is included so that a dot-named temporary file would also be listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
  }
#endif
};

QTEST_MAIN(TestSaveOutput)
#include "test_save_output.moc"
