// The drag-and-drop file list: acceptance, order, removal, copying, context menu and drops.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "widgets/ListWidgetDragDrop.h"

namespace {

// Rows show file names only, in display order; getFileNames gives full paths.
QStringList rowTexts(const QListWidget& list) {
  QStringList texts;
  for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
  return texts;
}

QStringList fileNamesOf(const QStringList& paths) {
  QStringList names;
  for (const QString& path : paths) names << QFileInfo(path).fileName();
  return names;
}

// The selection is cleared first, so exactly the given rows end up selected.
void selectRows(QListWidget& list, const QList<int>& rows) {
  list.clearSelection();
  for (int row : rows) list.item(row)->setSelected(true);
}

// Sends a real enter/move/drop sequence to the list's viewport; returns whether the drop
// was accepted.
bool dropOn(ListWidgetDragDrop& list, QMimeData* mime) {
  // Events go straight to the viewport, where item views handle dragging, at its centre. The
  // sequence stops at the first refused event, so a refused enter never reaches a drop.
  const QPoint pos = list.viewport()->rect().center();
  // Both copy and move are offered, so the list's choice of action is not what limits acceptance.
  QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &drop);
  return drop.isAccepted();
}

// The extensions are given in lower case only; the list adds the upper-case forms.
const QStringList kDocumentExtensions = {".txt", ".docx", ".pdf"};

}  // namespace

class TestListWidget : public QObject {
  Q_OBJECT

 private slots:
  void constructorSettings() {
    // ".pdf" becomes ".PDF" and ".pdf", with upper case first because capitals come before small
    // letters in code-point order.
    ListWidgetDragDrop list(nullptr, {".pdf"});
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(list.acceptDrops());
    QCOMPARE(list.dragDropMode(), QAbstractItemView::InternalMove);
    QCOMPARE(list.contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(list.validExtensions(), QStringList({".PDF", ".pdf"}));
    QCOMPARE(list.getFileCount(), 0);
  }

  void validExtensionsAddUpperCaseAndSort() {
    ListWidgetDragDrop list;
    // With no extensions given, only text files are accepted.
    QCOMPARE(list.validExtensions(), QStringList({".TXT", ".txt"}));
    list.setValidExtensions(kDocumentExtensions);
    QCOMPARE(list.validExtensions(),
             QStringList({".DOCX", ".PDF", ".TXT", ".docx", ".pdf", ".txt"}));
  }

  void addFiles_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expectedRows");
    // The same path twice in one call makes one row.
    QTest::newRow("duplicate in one call")
        << QStringList{"/d/a.txt", "/d/a.txt"} << QStringList{"a.txt"};
    // Extensions match in any case, so "notes.Txt" is accepted. "notes.doc", a name that is only
    // ".txt", a name with no dot, and a trailing dot are all refused. "Report.TXT" and
    // "report.txt" are different paths, so both stay.
    QTest::newRow("case forms") << QStringList{"/d/Report.TXT", "/d/report.txt", "/d/notes.Txt",
                                               "/d/notes.doc",  "/d/.txt",       "/d/notes",
                                               "/d/notes."}
                                << QStringList{"notes.Txt", "Report.TXT", "report.txt"};
    // Numbers compare by value and case is ignored: 1 < 2 < 10.
    QTest::newRow("natural order") << QStringList{"/d/file10.txt", "/d/file2.txt", "/d/File1.txt"}
                                   << QStringList{"File1.txt", "file2.txt", "file10.txt"};
    // Full paths are sorted, not names, so "/d/a/z.txt" comes before "/d/b/a.txt" even though "z"
    // is after "a".
    QTest::newRow("folder first") << QStringList{"/d/b/a.txt", "/d/a/z.txt"}
                                  << QStringList{"z.txt", "a.txt"};
    // Folder names compare by value too: 9 before 10.
    QTest::newRow("numbered folders")
        << QStringList{"/x/10/a.txt", "/x/9/b.txt"} << QStringList{"b.txt", "a.txt"};
    // Numbers beyond 64 bits still compare correctly: 29 nines come before a 1 followed by 29
    // zeros.
    QTest::newRow("30-digit numbers")
        << QStringList{"/d/n100000000000000000000000000000.txt",
                       "/d/n99999999999999999999999999999.txt"}
        << QStringList{"n99999999999999999999999999999.txt", "n100000000000000000000000000000.txt"};
    // Other allowed extensions are accepted in any case form.
    QTest::newRow("other extensions")
        << QStringList{"/d/a.pdf", "/d/b.DOCX", "/d/c.PDF", "/d/d.Pdf", "/d/e.Docx"}
        << QStringList{"a.pdf", "b.DOCX", "c.PDF", "d.Pdf", "e.Docx"};
  }
  void addFiles() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, expectedRows);
    ListWidgetDragDrop list;
    list.setValidExtensions(kDocumentExtensions);
    QSignalSpy changed(&list, &ListWidgetDragDrop::signalFileListChanged);
    list.addFiles(added);
    QCOMPARE(rowTexts(list), expectedRows);
    QCOMPARE(fileNamesOf(list.getFileNames()), expectedRows);
    QCOMPARE(list.getFileCount(), expectedRows.size());
    // One signal is sent per addFiles call, however many paths it adds.
    QCOMPARE(changed.count(), 1);
  }

  void addingMergesAndSortsAgain() {
    ListWidgetDragDrop list;
    list.addFiles({"/d/a3.txt", "/d/a1.txt"});
    // Adding again merges with the existing entries, drops the repeated a1, and re-sorts the whole
    // list.
    list.addFiles({"/d/a2.txt", "/d/a1.txt", "/d/a0.txt"});
    QCOMPARE(list.getFileNames(),
             QStringList({"/d/a0.txt", "/d/a1.txt", "/d/a2.txt", "/d/a3.txt"}));
  }

  void addingNothingStillRebuildsAndSignals() {
    ListWidgetDragDrop list;
    list.addFiles({"/d/a.txt", "/d/b.txt"});
    selectRows(list, {1});
    QSignalSpy changed(&list, &ListWidgetDragDrop::signalFileListChanged);
    // A call that adds nothing still rebuilds the list, which clears the selection, and still
    // signals; two calls give two signals.
    list.addFiles({"/d/skipped.doc"});
    list.addFiles({});
    QCOMPARE(changed.count(), 2);
    QCOMPARE(list.getFileNames(), QStringList({"/d/a.txt", "/d/b.txt"}));
    QVERIFY(list.selectedItems().isEmpty());
  }

  void removeSelectedRowsFiveAndTwo() {
    ListWidgetDragDrop list;
    QStringList paths;
    for (int i = 0; i < 8; ++i) paths << QStringLiteral("/d/f%1.txt").arg(i);
    list.addFiles(paths);
    // Row 5 is selected before row 2. Removing in selection order would shift rows, so removal
    // must take both rows wherever they sit, and names and paths must stay in step.
    list.item(5)->setSelected(true);  // row 5 first, then row 2 added to the selection
    list.item(2)->setSelected(true);
    QSignalSpy changed(&list, &ListWidgetDragDrop::signalFileListChanged);
    list.removeFiles();
    QCOMPARE(changed.count(), 1);
    const QStringList expected = {"/d/f0.txt", "/d/f1.txt", "/d/f3.txt",
                                  "/d/f4.txt", "/d/f6.txt", "/d/f7.txt"};
    QCOMPARE(list.getFileNames(), expected);
    QCOMPARE(rowTexts(list), fileNamesOf(expected));
  }

  void removeWithoutSelectionEmptiesList() {
    ListWidgetDragDrop list;
    list.addFiles({"/d/a.txt", "/d/b.txt"});
    QSignalSpy changed(&list, &ListWidgetDragDrop::signalFileListChanged);
    // With no selection, removeFiles clears the whole list. removeAllFiles on an already empty
    // list still signals, giving two signals.
    list.removeFiles();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.getFileCount(), 0);
    list.removeAllFiles();
    QCOMPARE(changed.count(), 2);
  }

  void contextMenuLabel_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("label");
    QTest::newRow("none") << QList<int>{} << "Remove Item";
    QTest::newRow("one") << QList<int>{1} << "Remove Item";
    QTest::newRow("two") << QList<int>{0, 2} << "Remove Items";
  }
  void contextMenuLabel() {
    QFETCH(QList<int>, selected);
    QFETCH(QString, label);
    ListWidgetDragDrop list;
    list.addFiles({"/d/a.txt", "/d/b.txt", "/d/c.txt"});
    selectRows(list, selected);
    // Emitting the signal directly builds the menu without a real right-click; contextMenu() then
    // exposes it.
    emit list.customContextMenuRequested(QPoint(3, 4));
    QMenu* menu = list.contextMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), label);
    menu->actions().first()->trigger();
    // With nothing selected, the action removes all three rows, just as removeFiles does.
    QCOMPARE(list.getFileCount(), selected.isEmpty() ? 0 : 3 - selected.size());
    menu->close();
  }

  void copyPutsFullPathsOnClipboard() {
    ListWidgetDragDrop list;
    list.addFiles({"/d/a.txt", "/e/b.txt", "/f/c.txt"});
    QApplication::clipboard()->setText("before");
    list.show();
    // The list must be shown to receive the key sequence. With no selection, the clipboard keeps
    // its text.
    QTest::keySequence(&list, QKeySequence::Copy);  // nothing selected: clipboard unchanged
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    selectRows(list, {0, 2});
    QTest::keySequence(&list, QKeySequence::Copy);
    // Full paths of the selected rows are joined by newlines in row order, with no trailing
    // newline.
    QCOMPARE(QApplication::clipboard()->text(), QString("/d/a.txt\n/f/c.txt"));
  }

  void dropOfLocalFilesFoldersAndLinks() {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("x");
    QDir(dir.path()).mkdir("notes.txt");
    QFile file(dir.filePath("b2.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ListWidgetDragDrop list;
    list.resize(200, 200);
    list.show();
    // b10.txt does not exist on disk. It is selected so the test can check that a drop clears the
    // selection.
    list.addFiles({dir.filePath("b10.txt")});
    list.item(0)->setSelected(true);
    QSignalSpy changed(&list, &ListWidgetDragDrop::signalFileListChanged);

    auto* mime = new QMimeData;
    // The drop carries a non-local URL, a folder named x, a folder named notes.txt, and a real
    // file b2.txt.
    mime->setUrls({QUrl("https://example.org/page.txt"), QUrl::fromLocalFile(dir.filePath("x")),
                   QUrl::fromLocalFile(dir.filePath("notes.txt")),
                   QUrl::fromLocalFile(dir.filePath("b2.txt"))});
    QVERIFY(dropOn(list, mime));
    QCOMPARE(changed.count(), 1);
    // The non-local URL and folder x are dropped, while the folder notes.txt is kept by its name.
    // Natural order puts b2 before b10.
    QCOMPARE(list.getFileNames(), QStringList({dir.filePath("b2.txt"), dir.filePath("b10.txt"),
                                               dir.filePath("notes.txt")}));
    QVERIFY(list.selectedItems().isEmpty());
    // The test still owns the mime data after the events have been handled.
    delete mime;
  }

  void dropOfWebLinkAddsNothing() {
    ListWidgetDragDrop list;
    list.show();
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({QUrl("https://example.org/a.txt")});
    // A drop of only non-local URLs is accepted but adds no row.
    QVERIFY(dropOn(list, mime.get()));
    QCOMPARE(list.getFileCount(), 0);
  }

  void foreignRowDragIsRefused() {
    ListWidgetDragDrop list;
    list.show();
    QListWidget other;
    other.addItem("stray");
    // Data dragged from another list has the item-model format rather than URLs. Only the outcome
    // is checked, so dropOn's return value is ignored.
    std::unique_ptr<QMimeData> mime(other.model()->mimeData({other.model()->index(0, 0)}));
    dropOn(list, mime.get());
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.getFileCount(), 0);
  }

  void movedRowsTakeTheirEntries() {
    ListWidgetDragDrop list;
    list.addFiles({"/d/a.txt", "/d/b.txt", "/d/c.txt", "/d/d.txt"});
    // What the list's internal move does with dragged rows.
    QVERIFY(list.model()->moveRow(QModelIndex(), 3, QModelIndex(), 1));
    QCOMPARE(rowTexts(list), QStringList({"a.txt", "d.txt", "b.txt", "c.txt"}));
    QCOMPARE(list.getFileNames(), QStringList({"/d/a.txt", "/d/d.txt", "/d/b.txt", "/d/c.txt"}));
    // Removing row 1 after the move removes "/d/d.txt", which shows the paths moved with their
    // rows.
    selectRows(list, {1});
    list.removeFiles();
    QCOMPARE(list.getFileNames(), QStringList({"/d/a.txt", "/d/b.txt", "/d/c.txt"}));
  }

  void naturalSortIsExposed() {
    ListWidgetDragDrop list;
    // Case is ignored and 2 equals 02 by value; the extra "b" then puts "a02b" after "A2".
    QCOMPARE(list.naturalSort({"a10", "A2", "a02b"}), QStringList({"A2", "a02b", "a10"}));
  }
};

QTEST_MAIN(TestListWidget)
#include "test_list_widget.moc"
