// The Help menu's documents and the About box.
#include <QComboBox>
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestResources.h"
#include "helpers/AppConfig.h"
#include "helpers/DocumentOpener.h"
#include "helpers/GetBaseNames.h"
#include "window/HelpMenu.h"
#include "window/ModelChooser.h"

namespace {

// Records the commands that would open documents instead of running them.
class LauncherRecorder {
 public:
  // Installs a recording launcher for the recorder's lifetime and keeps the one it replaced.
  LauncherRecorder()
      : previous_(document_opener::setLauncher(
            [this](const document_opener::Command& command) { commands << command; })) {}
  // Puts the earlier launcher back, so recording ends with the recorder's scope.
  ~LauncherRecorder() { document_opener::setLauncher(previous_); }
  // One entry per launch, in call order.
  QList<document_opener::Command> commands;

 private:
  document_opener::Launcher previous_;
};

// The program each launch command must name: none on Windows, `open` on macOS, `xdg-open` on other
// systems.
QString expectedProgram() {
#if defined(Q_OS_WIN)
  return QString();
#elif defined(Q_OS_MACOS)
  return QStringLiteral("open");
#else
  return QStringLiteral("xdg-open");
#endif
}

}  // namespace

class TestHelpMenu : public QObject {
  Q_OBJECT

 private slots:
  // Each document reaches the viewer as exactly one argument, whatever its folder is called;
  // a missing document shows nothing.
  void documentsOpenWithPathAsOneArgument_data() {
    // Names with repeated blanks, with quotes, semicolons, substitutions, `&` and `|`, and one
    // starting with a dash that a program could read as an option. Each must still arrive unsplit.
    QTest::addColumn<QString>("folderName");
    QTest::newRow("plain") << "resources";
    QTest::newRow("blanks") << "my resources  folder";
    QTest::newRow("quotes and ;") << "it's \"odd\"; rm -rf x $(true) `true` & |";
    QTest::newRow("leading dash") << "-n";
  }
  void documentsOpenWithPathAsOneArgument() {
    QFETCH(QString, folderName);
    QTemporaryDir dir;
    const QString root = dir.filePath(folderName);
    // Only the folder is made; no document is created in it, so every document is missing.
    QVERIFY(QDir().mkpath(root));
    // `GetBaseNames` and the menu are built while the override points at `root`. The override is
    // cleared before the menu is used, so the expected paths show the folder was fixed at
    // construction.
    GetBaseNames::setResourceFolderOverride(root);
    DialogRecorder dialogs;
    LauncherRecorder launches;
    {
      QComboBox list;
      ModelChooser models(&list, ModelStore::inResourceFolder(root), nullptr);
      HelpMenu menu(GetBaseNames(), models, nullptr);
      GetBaseNames::setResourceFolderOverride(QString());
      menu.showHelp();
      menu.showLicense();
      menu.showVersionHistory();
    }
    // The three documents are missing, yet each still produces exactly one launch.
    QCOMPARE(launches.commands.size(), 3);
    const QStringList names = {"help.pdf", "license.pdf", "version_history.pdf"};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(launches.commands[i].program, expectedProgram());
      // The argument list has exactly one entry: the path joined with "/", unquoted and unsplit.
      QCOMPARE(launches.commands[i].arguments, QStringList{root + "/" + names[i]});
    }
    // Missing documents bring up no dialog; on failure the recorder's summary is printed.
    QVERIFY2(dialogs.requests().isEmpty(), qPrintable(dialogs.summary()));
  }

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // The real launcher: a stand-in xdg-open on PATH writes down the arguments it was given.
  void viewerReceivesOneArgument() {
    QTemporaryDir dir;
    const QString document = dir.filePath("a b; 'c' \"d\" $(e).pdf");
    const QString report = dir.filePath("arguments");
    QFile viewer(dir.filePath("xdg-open"));
    QVERIFY(viewer.open(QIODevice::WriteOnly));
    // The script writes the argument count, then each argument on its own line, to a temporary
    // file. It then moves that file into place, so the report appears complete or not at all.
    viewer.write(
        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$PARLUNE_TEST_REPORT.tmp\"\n"
        "mv \"$PARLUNE_TEST_REPORT.tmp\" \"$PARLUNE_TEST_REPORT\"\n");
    viewer.close();
    QVERIFY(viewer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // Putting the directory first on PATH makes this script the `xdg-open` that is found.
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + path);
    qputenv("PARLUNE_TEST_REPORT", QFile::encodeName(report));
    document_opener::open(document);
    // The launch runs apart from the test, so this waits up to 10 s for the report file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(report), 10000);
    qputenv("PATH", path);
    QFile got(report);
    QVERIFY(got.open(QIODevice::ReadOnly));
    // "1" shows exactly one argument arrived, and the next line shows it equals the path
    // unchanged.
    QCOMPARE(QString::fromUtf8(got.readAll()), "1\n" + document + "\n");
  }
#endif

  // Through the window: the menu's document actions reach the viewer.
  void windowMenuOpensTheDocuments() {
    TestResources resources;
    DialogRecorder dialogs;
    LauncherRecorder launches;
    MainWindow w;
    w.actionHelp->trigger();
    w.actionHelpLicense->trigger();
    w.actionHelpVersionHistory->trigger();
    QStringList opened;
    // Collects the arguments of all launches in order.
    for (const document_opener::Command& command : launches.commands) opened << command.arguments;
    QCOMPARE(opened, QStringList({resources.root() + "/help.pdf", resources.root() + "/license.pdf",
                                  resources.root() + "/version_history.pdf"}));
  }

  // Through the window: its identity texts reach the About box of the Help menu.
  void aboutBox() {
    TestResources resources;
    DialogRecorder dialogs;
    // The application identity is set before the window is built.
    QCoreApplication::setApplicationName(appconfig::kApplicationName);
    QCoreApplication::setApplicationVersion(appconfig::kVersion);
    QCoreApplication::setOrganizationName(appconfig::kOrganizationName);
    MainWindow w;
    w.setCopyright("2024");
    w.setReleaseDate("March 9, 2024");
    w.setInitialDescription(appconfig::kDescription);
    w.actionAbout->trigger();
    const auto boxes = dialogs.ofKind(dialogs::Kind::About);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QString("About Parlune"));
    // The heading carries the name and version, followed by the release-date paragraph.
    QVERIFY2(boxes[0].text.startsWith("<h4>Parlune (ver. 2.1.1)</h4><p>Released on March 9, "
                                      "2024</p>"),
             qPrintable(boxes[0].text));
    QTextDocument shown;
    shown.setHtml(boxes[0].text);
    const QStringList lines = shown.toPlainText().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[2].startsWith(QString::fromUtf8("Copyright © 2024 Orvale.")),
             qPrintable(lines[2]));
    QCOMPARE(lines[3], QString("This application tokenizes/segments/lemmatizes and "
                               "Part-Of-Speech (POS) tags text data using its built-in NLP "
                               "engine."));
  }
};

QTEST_MAIN(TestHelpMenu)
#include "test_help_menu.moc"
