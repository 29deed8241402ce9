// File mode from the main window: the file dialogs fill the list, Start tags every file into
// tagged/, names appear and are counted, unreadable files are reported once at the end.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestResources.h"
#include "window/FileListController.h"

namespace {

// A failing QVERIFY here returns from this helper only; the failure is recorded and the test
// carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A missing file reads as "<missing>", so a failed comparison shows that word instead of an empty
// string.
QString readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
  return QString::fromUtf8(f.readAll());
}

}  // namespace

class TestFileMode : public QObject {
  Q_OBJECT

 private slots:
  void openDirThenStartTagsEveryFile() {
    TestResources resources;
    resources.addTinyPackage();
    DialogRecorder dialogs;
    MainWindow w;
    QTemporaryDir docs;
    QVERIFY(QDir(docs.path()).mkpath("sub"));
    writeFile(docs.path() + "/b10.txt", "The cat sat.\n\nIt slept.\n");
    writeFile(docs.path() + "/b9.txt", "A dog ran.");
    writeFile(docs.path() + "/sub/bad.txt", "\xef\xbb\xbf" "caf\xe9 au lait");  // not UTF-8 after all
    writeFile(docs.path() + "/sub/fake.docx", "no zip here");
    // The directory dialog is replaced through the window's file-dialog seam, so no real dialog
    // opens.
    w.files().fileDialogs().dialogs.getExistingDirectory = [&](QWidget*, const QString& caption,
                                                               auto) {
      // QCOMPARE returns from the function it sits in, so it runs in its own lambda and this one
      // can still return the folder.
      [&] { QCOMPARE(caption, QString("Open Target Directory")); }();
      return docs.path();
    };
    w.actionOpen_Dir->trigger();
    QVERIFY(w.radioButtonUserFiles->isChecked());
    QVERIFY(w.listWidgetDragDropUserFiles->isEnabled());
    // The count includes the two files in sub/, so the folder is read recursively.
    QCOMPARE(w.labelUserFilesCount->text(), QString("4"));
    // b9 comes before b10: numbers inside names are ordered by value, not character by character.
    QCOMPARE(w.listWidgetDragDropUserFiles->getFileNames(),
             QStringList({docs.path() + "/b9.txt", docs.path() + "/b10.txt",
                          docs.path() + "/sub/bad.txt", docs.path() + "/sub/fake.docx"}));

    w.comboBoxDisplayOrder->setCurrentText("word");
    w.pushButtonStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.pushButtonStart->isEnabled(), 60000);

    // Only the two files that could be read are listed as processed.
    QCOMPARE(w.plainTextEditOutput->toPlainText(), QString("b9.txt\nb10.txt"));
    QCOMPARE(w.labelOutputTitle->text(), QString("Processed Files:"));
    QCOMPARE(w.labelOutputCount->text(), QString("2"));
    QCOMPARE(w.progressBar->value(), 100);
    // With the "word" order, tokens are joined by single blanks, the final period split off, and a
    // line ending added.
    QCOMPARE(readFile(docs.path() + "/tagged/b9.txt"), QString("A dog ran .\n"));
    // Each paragraph ends in a blank line, so the break between them survives.
    QCOMPARE(readFile(docs.path() + "/tagged/b10.txt"), QString("The cat sat .\n\nIt slept .\n\n"));
    // A tagged/ folder is made in sub/ even though neither file there could be tagged.
    QVERIFY(QFileInfo(docs.path() + "/sub/tagged").isDir());
    QVERIFY(!QFileInfo::exists(docs.path() + "/sub/tagged/bad.txt"));
    // Opening the folder again does not pick up the results in tagged/.
    w.actionOpen_Dir->trigger();
    QCOMPARE(w.labelUserFilesCount->text(), QString("4"));

    // A single scrolling report at the end covers both failing files, each with its path and its
    // error.
    const auto reports = dialogs.ofKind(dialogs::Kind::ScrollingWarning);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].title, QString("Warning"));
    QVERIFY2(reports[0].text.startsWith("The following files could not be read.\nSee the error "
                                        "report below.\n\n" +
                                        docs.path() + "/sub/bad.txt\nUnicodeDecodeError: "),
             qPrintable(reports[0].text));
    QVERIFY2(reports[0].text.contains("\n\n" + docs.path() + "/sub/fake.docx\nError: "),
             qPrintable(reports[0].text));
    QVERIFY(dialogs.ofKind(dialogs::Kind::Warning).isEmpty());
  }

  // A job stopped by a file it cannot write says so in the status bar, beside the warning.
  void writeFailureShownInTheStatusBar() {
    TestResources resources;
    resources.addTinyPackage();
    DialogRecorder dialogs;
    MainWindow w;
    QTemporaryDir docs;
    writeFile(docs.path() + "/a.txt", "The cat sat.");
    // A plain file named tagged stands where the output folder has to be made, so writing fails.
    writeFile(docs.path() + "/tagged", "a file where the output folder would go");
    w.radioButtonUserFiles->click();
    w.listWidgetDragDropUserFiles->addFiles({docs.path() + "/a.txt"});
    w.pushButtonStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.pushButtonStart->isEnabled(), 60000);
    // The failure gives exactly one warning dialog.
    QCOMPARE(dialogs.ofKind(dialogs::Kind::Warning).size(), 1);
    QVERIFY2(w.statusbar->currentMessage().startsWith("Job stopped on an error after "),
             qPrintable(w.statusbar->currentMessage()));
  }

  void cancelledDialogsChangeNothing() {
    TestResources resources;
    DialogRecorder dialogs;
    MainWindow w;
    w.files().fileDialogs().dialogs.getOpenFileNames = [](auto, auto, auto, auto) {
      return QStringList();
    };
    w.files().fileDialogs().dialogs.getExistingDirectory = [](auto, auto, auto) {
      return QString();
    };
    w.plainTextEditOutput->setPlainText("kept");
    w.pushButtonUserFilesLoad->click();  // disabled in text mode: the action is the way in
    w.actionOpen_Files->trigger();
    w.actionOpen_Dir->trigger();
    // Both dialogs were cancelled, so the window stays in text mode and keeps its output.
    QVERIFY(w.radioButtonUserText->isChecked());
    QCOMPARE(w.plainTextEditOutput->toPlainText(), QString("kept"));
    QCOMPARE(w.listWidgetDragDropUserFiles->getFileCount(), 0);
  }

  void openFilesAddsToTheListAndCounts() {
    TestResources resources;
    DialogRecorder dialogs;
    MainWindow w;
    // These five files are in the list before the dialog adds four more.
    w.listWidgetDragDropUserFiles->addFiles(
        {"/d/1.txt", "/d/2.txt", "/d/3.txt", "/d/4.txt", "/d/5.txt"});
    w.files().fileDialogs().dialogs.getOpenFileNames = [](QWidget*, const QString& caption, auto,
                                                          auto) {
      return caption == "Open Target file(s)"
                 ? QStringList({"/p/q/c.pdf", "/p/q/a.docx", "/p/q/b.TXT", "/p/q/x.rtf"})
                 : QStringList();
    };
    w.actionOpen_Files->trigger();
    QVERIFY(w.radioButtonUserFiles->isChecked());
    // Five earlier files plus c.pdf, a.docx and b.TXT make 8: the .rtf is not counted, and the
    // extension check ignores case.
    QCOMPARE(w.labelUserFilesCount->text(), QString("8"));
    QCOMPARE(w.files().fileDialogs().load_directory, QDir::homePath());  // /p/q does not exist here
  }

  void countLabelWithoutNumberCountsFromZero() {
    TestResources resources;
    MainWindow w;
    // An empty count label counts as 0, so two processed files make it 2.
    w.labelOutputCount->setText(QString());
    w.show_processed_user_file("a.txt");
    w.show_processed_user_file("b.txt");
    QCOMPARE(w.labelOutputCount->text(), QString("2"));
    QCOMPARE(w.plainTextEditOutput->toPlainText(), QString("a.txt\nb.txt"));
  }
};

QTEST_MAIN(TestFileMode)
#include "test_file_mode.moc"
