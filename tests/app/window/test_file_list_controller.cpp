// The file list's controller alone: the dialogs fill the list, the count follows every
// change, closing entries and adding files are announced.
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "widgets/ListWidgetDragDrop.h"
#include "window/FileListController.h"

namespace {

struct Widgets {
  Widgets() : files(&list, &count, {".txt", ".pdf"}, nullptr) {}
  ListWidgetDragDrop list;
  QLabel count;
  FileListController files;
};

void touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

}  // namespace

class TestFileListController : public QObject {
  Q_OBJECT

 private slots:
  void dialogsFillTheListAndTheCountFollows() {
    QTemporaryDir dir;
    for (const char* name : {"a10.txt", "a9.txt", "b.pdf", "c.docx"}) touch(dir.filePath(name));
    Widgets w;
    QSignalSpy added(&w.files, &FileListController::filesAdded);
    QSignalSpy closed(&w.files, &FileListController::filesClosed);
    w.files.fileDialogs().dialogs.getExistingDirectory = [&](auto, const QString& caption, auto) {
      [&] { QCOMPARE(caption, QString("Open Target Directory")); }();
      return dir.path();
    };
    w.files.openDir();
    QCOMPARE(added.size(), 1);
    // The scan keeps the list's extensions, in natural order.
    QCOMPARE(w.files.files(),
             QStringList({dir.filePath("a9.txt"), dir.filePath("a10.txt"), dir.filePath("b.pdf")}));
    QCOMPARE(w.count.text(), QString("3"));

    w.list.setCurrentRow(0);
    w.files.closeSelected();
    QCOMPARE(w.files.files(), QStringList({dir.filePath("a10.txt"), dir.filePath("b.pdf")}));
    QCOMPARE(w.count.text(), QString("2"));
    w.files.closeAll();
    QVERIFY(w.files.files().isEmpty());
    QCOMPARE(w.count.text(), QString("0"));
    QCOMPARE(closed.size(), 2);

    // A drop or paste changes the list without a command: the count follows all the same.
    w.list.addFiles({dir.filePath("b.pdf")});
    QCOMPARE(w.count.text(), QString("1"));
  }

  void aCancelledDialogChangesNothing() {
    Widgets w;
    QSignalSpy added(&w.files, &FileListController::filesAdded);
    w.files.fileDialogs().dialogs.getOpenFileNames = [](auto, const QString& caption, auto, auto) {
      [&] { QCOMPARE(caption, QString("Open Target file(s)")); }();
      return QStringList();
    };
    w.files.fileDialogs().dialogs.getExistingDirectory = [](auto, auto, auto) { return QString(); };
    w.files.openFiles();
    w.files.openDir();
    QCOMPARE(added.size(), 0);
    QCOMPARE(w.count.text(), QString());  // never set: nothing changed
  }
};

QTEST_MAIN(TestFileListController)
#include "test_file_list_controller.moc"
