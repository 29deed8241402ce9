// Folder walk, natural sort and the file dialogs (answered through their seam).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "helpers/FileIO.h"
#include "helpers/FileIOGUI.h"

namespace {

void touch(const QString& path) {
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList collect(FilePathWalk walk) {
  QStringList paths;
  for (const QString& path : walk) paths << path;
  return paths;
}

// Answers every dialog from fixed values and records the arguments it was given.
struct FakeDialogs {
  QStringList files;
  QString folder;
  QString saveAs;
  QString lastDir, lastFilter, lastCaption;
  QFileDialog::Options lastOptions;

  FileDialogs seam() {
    FileDialogs d;
    d.getOpenFileNames = [this](QWidget*, const QString& caption, const QString& dir,
                                const QString& filter) {
      lastCaption = caption, lastDir = dir, lastFilter = filter;
      return files;
    };
    d.getExistingDirectory = [this](QWidget*, const QString& caption,
                                    QFileDialog::Options options) {
      lastCaption = caption, lastOptions = options;
      return folder;
    };
    d.getSaveFileName = [this](QWidget*, const QString& caption, const QString& dir,
                               const QString& filter) {
      lastCaption = caption, lastDir = dir, lastFilter = filter;
      return saveAs;
    };
    return d;
  }
};

}  // namespace

class TestFileIO : public QObject {
  Q_OBJECT
 private slots:
  void extension_data();
  void extension();
  void naturalSort_data();
  void naturalSort();
  void walkVisitsEveryFolder();
  void walkSkipsLinksToFolders();
  void walkLimit_data();
  void walkLimit();
  void filters_data();
  void filters();
  void openFilters_data();
  void openFilters();
  void openDirScansRecursively_data();
  void openDirScansRecursively();
  void openDirCancelledOrEmpty();
  void openFilesSortsAndRemembersFolder();
  void saveFileStartsInLastFolder();
};

// Rows fix where the extension starts: at the last dot of the file name only, since the dot in the
// folder "/d.x" is ignored. The dot is kept and its case is left alone. A name whose only dot is
// its first character, or whose dot is its last character, has no extension, and the whole name is
// then the stem.
void TestFileIO::extension_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("extension");
  QTest::addColumn<QString>("stem");
  QTest::newRow("simple") << "/d/a.txt"
                          << ".txt"
                          << "a";
  QTest::newRow("last dot") << "/d/notes.final.TXT"
                            << ".TXT"
                            << "notes.final";
  QTest::newRow("only extension") << "/d/.txt"
                                  << ""
                                  << ".txt";
  QTest::newRow("ends in dot") << "/d/name."
                               << ""
                               << "name.";
  QTest::newRow("no dot") << "/d.x/README"
                          << ""
                          << "README";
  QTest::newRow("hidden with extension") << "/d/.hidden.pdf"
                                         << ".pdf"
                                         << ".hidden";
}

void TestFileIO::extension() {
  QFETCH(QString, path);
  QFETCH(QString, extension);
  QFETCH(QString, stem);
  QCOMPARE(FileIO::extension(path), extension);
  QCOMPARE(FileIO::stem(path), stem);
}

// Digit runs compare by their value, and "f10" still sorts before "f010", which has the same
// value. The 20-digit rows exceed the range of a 64-bit integer, so the comparison cannot depend
// on parsing the runs into one. The "folder first" row puts "/x/9" before "/x/10", which shows
// that paths compare folder by folder before the file names.
void TestFileIO::naturalSort_data() {
  QTest::addColumn<QStringList>("input");
  QTest::addColumn<QStringList>("sorted");
  QTest::newRow("numbers by value") << QStringList{"f10.txt", "f9.txt", "f010.txt", "f1.txt"}
                                    << QStringList{"f1.txt", "f9.txt", "f10.txt", "f010.txt"};
  QTest::newRow("case ignored") << QStringList{"b.txt", "A.txt", "a2.txt"}
                                << QStringList{"a2.txt", "A.txt",
                                               "b.txt"};  // text piece "a" before "a.txt"
  QTest::newRow("long digit runs")
      << QStringList{"x100000000000000000000", "x99999999999999999999"}
      << QStringList{"x99999999999999999999", "x100000000000000000000"};
  QTest::newRow("folder first") << QStringList{"/x/10/a.txt", "/x/9/z.txt", "/d/b/a", "/d/a/z"}
                                << QStringList{"/d/a/z", "/d/b/a", "/x/9/z.txt", "/x/10/a.txt"};
  QTest::newRow("prefix first") << QStringList{"ab1", "ab"} << QStringList{"ab", "ab1"};
}

void TestFileIO::naturalSort() {
  QFETCH(QStringList, input);
  QFETCH(QStringList, sorted);
  QCOMPARE(FileIO().natural_sort(input), sorted);
}

// The tree has a hidden folder, a file with no extension and an empty folder. Both kinds of file
// must appear, and the empty folder adds nothing. With 0 as the second argument, the walk yields
// bare file names instead of full paths.
void TestFileIO::walkVisitsEveryFolder() {
  QTemporaryDir dir;
  const QString r = dir.path();
  for (const char* name : {"a.txt", "sub/b.txt", "sub/deeper/c.txt", ".hidden/d.txt", "e"})
    touch(r + "/" + name);
  QVERIFY(QDir(r).mkdir("empty"));

  QStringList full = collect(FileIO().walkFilePaths(r));
  // Each folder's files come before those of the folders inside it.
  QVERIFY(full.indexOf(r + "/sub/b.txt") < full.indexOf(r + "/sub/deeper/c.txt"));
  QVERIFY(full.indexOf(r + "/a.txt") < full.indexOf(r + "/sub/b.txt"));
  // Sorting happens only after the order checks, because those checks fix only parent-before-child
  // order and not the order of sibling entries.
  full.sort();
  QCOMPARE(full, QStringList({r + "/.hidden/d.txt", r + "/a.txt", r + "/e", r + "/sub/b.txt",
                              r + "/sub/deeper/c.txt"}));

  QStringList names = collect(FileIO().walkFilePaths(r, 0));
  names.sort();
  QCOMPARE(names, QStringList({"a.txt", "b.txt", "c.txt", "d.txt", "e"}));
}

// The link to a folder is not followed, so "real/a.txt" appears once. The link to a file is listed
// under its own path.
void TestFileIO::walkSkipsLinksToFolders() {
  QTemporaryDir dir;
  const QString r = dir.path();
  touch(r + "/real/a.txt");
  QVERIFY(QFile::link(r + "/real", r + "/link"));
  QVERIFY(QFile::link(r + "/real/a.txt", r + "/filelink.txt"));
  QStringList paths = collect(FileIO().walkFilePaths(r));
  paths.sort();
  QCOMPARE(paths, QStringList({r + "/filelink.txt", r + "/real/a.txt"}));
}

// The limit caps how many paths the walk yields. Zero and negative values mean no cap, and so does
// a cap above the total.
void TestFileIO::walkLimit_data() {
  QTest::addColumn<int>("limit");
  QTest::addColumn<int>("count");
  QTest::newRow("3") << 3 << 3;
  QTest::newRow("0 means all") << 0 << 10;
  QTest::newRow("-1 means all") << -1 << 10;
  QTest::newRow("above the count") << 50 << 10;
}

void TestFileIO::walkLimit() {
  QFETCH(int, limit);
  QFETCH(int, count);
  QTemporaryDir dir;
  // With i % 3 as the folder, the ten files land in folders 0, 1 and 2 (four, three and three
  // files). A cap of 3 therefore has to hold across folders.
  for (int i = 0; i < 10; ++i) touch(dir.path() + QString("/%1/f%2.txt").arg(i % 3).arg(i));
  QCOMPARE(collect(FileIO().walkFilePaths(dir.path(), 1, limit)).size(), count);
}

// Each known extension becomes a "Name (*.ext *.EXT)" entry, in the order the list gives. Unknown
// ones such as ".csv" add no entry, and "All Files (*.*)" always comes last. validExtensions keeps
// the list as given, unknown entries included.
void TestFileIO::filters_data() {
  QTest::addColumn<QStringList>("extensions");
  QTest::addColumn<QStringList>("filters");
  QTest::newRow("main window") << QStringList{".txt", ".pdf", ".docx"}
                               << QStringList{"Text Documents (*.txt *.TXT)",
                                              "PDF Documents (*.pdf *.PDF)",
                                              "Word Documents (*.docx *.DOCX)", "All Files (*.*)"};
  QTest::newRow("unknown only") << QStringList{".csv"} << QStringList{"All Files (*.*)"};
  QTest::newRow("table order is the list's")
      << QStringList{".ini", ".zip", ".csv", ".html"}
      << QStringList{"Config Files (*.ini *.INI)", "ZIP Files (*.zip *.ZIP)",
                     "HTML Files (*.html *.HTML)", "All Files (*.*)"};
}

void TestFileIO::filters() {
  QFETCH(QStringList, extensions);
  QFETCH(QStringList, filters);
  // Built anew for each row, and compared below with a default-constructed instance, which behaves
  // as if given only ".txt".
  FileIOGUI gui(extensions);
  QCOMPARE(gui.filters, filters);
  QCOMPARE(gui.validExtensions, extensions);
  QCOMPARE(FileIOGUI().filters, QStringList({"Text Documents (*.txt *.TXT)", "All Files (*.*)"}));
}

// When two or more known extensions are given, a combined "Supported Documents" entry joins their
// patterns in list order. With fewer than two there is nothing to join, and openFilters() returns
// the plain list.
void TestFileIO::openFilters_data() {
  QTest::addColumn<QStringList>("extensions");
  QTest::addColumn<QString>("first");  // the filter offered before `filters`, if any
  QTest::newRow("main window") << QStringList{".txt", ".pdf", ".docx"}
                               << "Supported Documents (*.txt *.TXT *.pdf *.PDF *.docx *.DOCX)";
  QTest::newRow("unknown ones left out")
      << QStringList{".csv", ".pdf", ".zip"} << "Supported Documents (*.pdf *.PDF *.zip *.ZIP)";
  QTest::newRow("one known: nothing to join") << QStringList{".txt", ".csv"} << QString();
  QTest::newRow("none known") << QStringList{".csv"} << QString();
}

void TestFileIO::openFilters() {
  QFETCH(QStringList, extensions);
  QFETCH(QString, first);
  FileIOGUI gui(extensions);
  QCOMPARE(gui.openFilters(), first.isEmpty() ? gui.filters : QStringList{first} + gui.filters);
  // The save dialog keeps the plain list.
  FakeDialogs fake;
  gui.dialogs = fake.seam();
  // The fake's saveAs is empty, so the call ends as a cancel. Only the filter string it passed is
  // of interest here.
  gui.saveFile(nullptr, "Save file", "out.txt");
  QCOMPARE(fake.lastFilter, gui.filters.join(";;"));
}

// Suffixes match the list without regard to case. ".TXT" alone has no extension, and "d.TXT.bak"
// ends in ".bak", so neither is found. Results come back in case-insensitive natural order. In the
// last row, a folder named exactly "tagged" is left out at any depth with everything below it.
// "Tagged", "untagged" and the file "tagged.txt" are kept.
void TestFileIO::openDirScansRecursively_data() {
  QTest::addColumn<QStringList>("files");  // below the chosen folder
  QTest::addColumn<QStringList>("found");
  QTest::newRow("every depth") << QStringList{"a.txt", "c.pdf", "e.doc", ".hidden/f.txt",
                                              "sub/d.docx"}
                               << QStringList{".hidden/f.txt", "a.txt", "c.pdf", "sub/d.docx"};
  QTest::newRow("suffix in any case")
      << QStringList{"README.TXT", "Spec.PDF", "b.Docx", "c.tXt", "d.TXT.bak", ".TXT"}
      << QStringList{"b.Docx", "c.tXt", "README.TXT", "Spec.PDF"};
  QTest::newRow("earlier results skipped")
      << QStringList{"x.txt",
                     "tagged/x.txt",
                     "sub/tagged/y.txt",
                     "sub/tagged/deeper/z.txt",
                     "untagged/u.txt",
                     "tagged.txt",
                     "Tagged/t.txt"}
      << QStringList{"tagged.txt", "Tagged/t.txt", "untagged/u.txt", "x.txt"};
}

void TestFileIO::openDirScansRecursively() {
  QFETCH(QStringList, files);
  QFETCH(QStringList, found);
  QTemporaryDir dir;
  const QString r = dir.path();
  for (const QString& name : files) touch(r + "/" + name);
  FakeDialogs fake;
  // Set before the seam is taken, but the lambdas read the fields only when called, so setting
  // them later works as well.
  fake.folder = r;
  FileIOGUI gui({".txt", ".pdf", ".docx"});
  gui.dialogs = fake.seam();
  QStringList expected;
  for (const QString& name : found) expected << r + "/" + name;
  QCOMPARE(gui.openDir(nullptr), expected);
  QCOMPARE(fake.lastCaption, QString("Open File Directory"));
  QCOMPARE(fake.lastOptions, QFileDialog::Options(QFileDialog::ShowDirsOnly));
  // After a successful scan, the chosen folder becomes the start folder for later dialogs.
  QCOMPARE(gui.load_directory, r);
}

// load_directory starts at the home folder. A cancel (empty folder) or a folder that does not
// exist leaves it unchanged. The ".doc" file does not match ".txt", so the last call finds nothing
// yet still remembers the folder.
void TestFileIO::openDirCancelledOrEmpty() {
  QTemporaryDir dir;
  touch(dir.path() + "/only.doc");
  FakeDialogs fake;
  FileIOGUI gui({".txt"});
  gui.dialogs = fake.seam();
  QCOMPARE(gui.openDir(nullptr), QStringList());  // cancelled
  QCOMPARE(gui.load_directory, QDir::homePath());
  fake.folder = dir.path() + "/missing";
  QCOMPARE(gui.openDir(nullptr), QStringList());
  QCOMPARE(gui.load_directory, QDir::homePath());
  fake.folder = dir.path();  // exists, nothing matches: still remembered
  QCOMPARE(gui.openDir(nullptr), QStringList());
  QCOMPARE(gui.load_directory, dir.path());
}

// An empty fake answer acts as a cancel. The dialog starts in load_directory and gets the
// "Supported Documents" entry followed by the plain filters, joined with ";;".
void TestFileIO::openFilesSortsAndRemembersFolder() {
  QTemporaryDir dir;
  const QString q = dir.path() + "/p/q";
  touch(q + "/x.txt");
  FakeDialogs fake;
  FileIOGUI gui({".txt", ".pdf", ".docx"});
  gui.dialogs = fake.seam();

  QCOMPARE(gui.openFiles(nullptr), QStringList());  // cancelled: nothing changes
  QCOMPARE(fake.lastDir, QDir::homePath());
  QCOMPARE(fake.lastCaption, QString("Open file(s)"));
  QCOMPARE(fake.lastFilter, "Supported Documents (*.txt *.TXT *.pdf *.PDF *.docx *.DOCX);;" +
                                gui.filters.join(";;"));
  QCOMPARE(gui.load_directory, QDir::homePath());

  // Returned paths are natural-sorted but not filtered, so "x2.csv" stays and comes before
  // "x10.txt". The start folder becomes the folder of the first path, which exists, while "z" was
  // never created.
  fake.files = QStringList{q + "/x10.txt", q + "/x2.csv", dir.path() + "/z/a.txt"};
  QCOMPARE(gui.openFiles(nullptr, "Open Target file(s)"),
           QStringList({q + "/x2.csv", q + "/x10.txt", dir.path() + "/z/a.txt"}));
  QCOMPARE(gui.load_directory, q);
  gui.openFiles(nullptr);
  QCOMPARE(fake.lastDir, q);

  // The folder of the first path no longer exists: the start folder stays.
  fake.files = QStringList{dir.path() + "/gone/a.txt"};
  gui.openFiles(nullptr);
  QCOMPARE(gui.load_directory, q);
}

// The save dialog starts at save_directory + "/" + the suggested name. A cancel returns an empty
// string and keeps the home folder. A chosen path moves save_directory to that path's folder, even
// though "result" itself does not exist.
void TestFileIO::saveFileStartsInLastFolder() {
  QTemporaryDir dir;
  FakeDialogs fake;
  FileIOGUI gui;
  gui.dialogs = fake.seam();
  QCOMPARE(gui.saveFile(nullptr, "Save file", "out.txt"), QString());
  QCOMPARE(fake.lastDir, QDir::homePath() + "/out.txt");
  QCOMPARE(gui.save_directory, QDir::homePath());
  fake.saveAs = dir.path() + "/result";
  QCOMPARE(gui.saveFile(nullptr, "Save file", "out.txt"), dir.path() + "/result");
  QCOMPARE(gui.save_directory, dir.path());
  gui.saveFile(nullptr, "Save file", "next.txt");
  QCOMPARE(fake.lastDir, dir.path() + "/next.txt");
}

QTEST_MAIN(TestFileIO)
#include "test_file_io.moc"
