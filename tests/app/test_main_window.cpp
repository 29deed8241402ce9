// The main window without a job: launch state, menus, modes, labels and the status bar.
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestResources.h"
#include "helpers/TimeText.h"
#include "helpers/WindowSize.h"
#include "window/HelpMenu.h"
#include "window/ModelChooser.h"

namespace {

// Members are built in order: the resource redirect and the dialog recorder exist before the
// window, so its start-up reads go to the temporary folder and any start-up dialog is captured;
// they are destroyed the other way round, window first.
struct Fixture {
  TestResources resources;
  DialogRecorder dialogs;
  MainWindow window;
};

// Each action becomes "objectName|text|shortcut", with "---" for separators, so a whole menu
// compares as one list.
QStringList menuRows(QMenu* menu) {
  QStringList rows;
  for (QAction* action : menu->actions())
    rows << (action->isSeparator() ? QString("---")
                                   : action->objectName() + "|" + action->text() + "|" +
                                         action->shortcut().toString());
  return rows;
}

// Standard keys differ by platform, so the expected shortcut text is taken from Qt rather than
// written out.
QString keys(QKeySequence::StandardKey key) { return QKeySequence(key).toString(); }

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void launchState() {
    Fixture f;
    MainWindow& w = f.window;
    QVERIFY(w.radioButtonUserText->isChecked());
    QVERIFY(!w.radioButtonUserFiles->isChecked());
    QVERIFY(w.plainTextEditUserText->isEnabled());
    QVERIFY(w.plainTextEditUserText->toPlainText().isEmpty());
    QVERIFY(!w.plainTextEditUserText->isReadOnly());
    QVERIFY(w.pushButtonUserTextClear->isEnabled());
    // All file-mode widgets are disabled while text mode is selected.
    for (QWidget* widget : {(QWidget*)w.listWidgetDragDropUserFiles,
                            (QWidget*)w.pushButtonUserFilesLoad, (QWidget*)w.pushButtonOpenDir,
                            (QWidget*)w.pushButtonUserFilesClose, (QWidget*)w.labelUserFilesCount})
      QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    QCOMPARE(w.labelUserFilesCount->text(), QString("0"));
    QCOMPARE(w.labelOutputTitle->text(), QString("Results"));
    QCOMPARE(w.labelOutputCount->text(), QString());
    QVERIFY(w.plainTextEditOutput->isReadOnly());
    QCOMPARE(w.progressBar->value(), 0);
    QCOMPARE(w.progressBar->minimum(), 0);
    QCOMPARE(w.progressBar->maximum(), 100);
    QVERIFY(w.pushButtonStart->isEnabled());
    QVERIFY(w.pushButtonStop->isEnabled());
    QVERIFY(w.radioButtonHorizontal->isChecked());
    QVERIFY(w.radioButtonLineEndings->isChecked());
    QCOMPARE(w.comboBoxDisplayOrder->currentText(), QString("word+pos_tag"));
    // No model is installed in the fresh resource folder, so the language box is empty.
    QCOMPARE(w.comboBoxLanguage->count(), 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The default 1344x756 is fitted to the available screen, with the window frame allowed for.
    QCOMPARE(w.size(), fittedWindowSize(QSize(1344, 756), screen, w.frameAllowance()));
    QVERIFY(screen.contains(w.frameGeometry().topLeft()));
    QVERIFY(w.jobThread() == nullptr);
    QCOMPARE(w.models().defaultModelName(), QString("en_core_web_sm"));
    // For the default model's build folder, which is not there, no disabled components are
    // reported.
    QVERIFY(
        !w.models().disabledComponents(f.resources.builds() + forEngine("/en_core_web_sm-1.0.0")));
    // Launching asks for no dialog.
    QVERIFY(f.dialogs.requests().isEmpty());
  }

  // Every button, label and group box of the layout says something; only the two count
  // labels and the output title are the window's to fill.
  void noWidgetIsLeftWithoutText() {
    Fixture f;
    const QStringList filledByTheWindow = {"labelUserFilesCount", "labelOutputCount",
                                           "labelOutputTitle"};
    int checked = 0;
    for (QWidget* widget : f.window.findChildren<QWidget*>()) {
      // Group boxes are checked by title, buttons and labels by text, and other widgets are
      // skipped; the group box test comes first.
      const char* property = qobject_cast<QGroupBox*>(widget)         ? "title"
                             : qobject_cast<QAbstractButton*>(widget) ? "text"
                             : qobject_cast<QLabel*>(widget)          ? "text"
                                                                      : nullptr;
      // Qt's own helpers ("qt_...") are not part of the layout.
      if (!property || widget->objectName().isEmpty() || widget->objectName().startsWith("qt_") ||
          filledByTheWindow.contains(widget->objectName()) ||
          !widget->window()->inherits("MainWindow"))
        continue;
      ++checked;
      QVERIFY2(!widget->property(property).toString().trimmed().isEmpty(),
               qPrintable(widget->objectName()));
    }
    // The lower bound keeps the test from passing when the filters skip nearly everything.
    QVERIFY(checked >= 20);
  }

  void accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessible");
    QTest::newRow("input") << "plainTextEditUserText"
                           << "Input text";
    QTest::newRow("output") << "plainTextEditOutput"
                            << "Output";
    QTest::newRow("language") << "comboBoxLanguage"
                              << "Language";
    QTest::newRow("display") << "comboBoxDisplayOrder"
                             << "Display information";
    QTest::newRow("progress") << "progressBar"
                              << "Progress";
  }
  void accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, accessible);
    Fixture f;
    // findChild looks through all descendants by object name; QVERIFY ends the row if none is
    // found.
    QWidget* widget = f.window.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->accessibleName(), accessible);
  }

  void buttonGroups() {
    Fixture f;
    MainWindow& w = f.window;
    // Comparing sets makes the check independent of the order the buttons were added in.
    QCOMPARE(w.buttonGroup_2->buttons().toSet(),
             (QSet<QAbstractButton*>{w.radioButtonHorizontal, w.radioButtonVertical}));
    QCOMPARE(w.buttonGroup->buttons().toSet(),
             (QSet<QAbstractButton*>{w.radioButtonLineEndings, w.radioButtonNoLineEndings}));
    QVERIFY(w.buttonGroup->exclusive() && w.buttonGroup_2->exclusive());
    w.radioButtonVertical->click();
    // Clicking in one group leaves the other group's choice as it was.
    QVERIFY(w.radioButtonVertical->isChecked() && w.radioButtonLineEndings->isChecked());
    // The mode buttons belong to no QButtonGroup.
    QVERIFY(w.radioButtonUserText->group() == nullptr);
  }

  void menus() {
    Fixture f;
    QStringList titles;
    QList<QMenu*> menus;
    for (QAction* action : f.window.menubar->actions()) {
      titles << action->text();
      menus << action->menu();
    }
    // menus follows the menu bar's order, so index 0 is File and 3 is Help.
    QCOMPARE(titles, QStringList({"File", "Edit", "View", "Help"}));
    QCOMPARE(menuRows(menus[0]),
             QStringList({"actionLanguage_Model_Manager|Language Model Manager...|", "---",
                          "actionOpen_Files|Open File(s)...|Ctrl+O", "actionOpen_Dir|Open Dir...|",
                          "---", "actionClose_Files|Close File(s)|" + keys(QKeySequence::Close),
                          "actionClose_All_Files|Close All Files|", "---",
                          "actionSaveOutput|Save Output Display...|" + keys(QKeySequence::Save),
                          "---", "actionQuit|Quit|" + keys(QKeySequence::Quit)}));
    QCOMPARE(menuRows(menus[1]),
             QStringList({"actionSelect_All|Select All|" + keys(QKeySequence::SelectAll),
                          "actionCopy|Copy|" + keys(QKeySequence::Copy)}));
    QCOMPARE(menuRows(menus[2]),
             QStringList({"actionPosColours|Colour Parts of Speech|",
                          "actionTextStatistics|Text Statistics...|"}));
    QCOMPARE(
        menuRows(menus[3]),
        QStringList(
            {"actionHelp|View Help Page|" + keys(QKeySequence::HelpContents),
             "actionTagSet|View Selected Tag Set|", "---", "actionHelpLicense|View License|",
             "actionHelpVersionHistory|View Version History|", "---", "actionAbout|About...|"}));
  }

  void editActionsWorkOnOutput() {
    Fixture f;
    MainWindow& w = f.window;
    w.show_processed_user_text("tagged_NN text_NN");
    // Select All and Copy act on the output pane, which show_processed_user_text has just filled.
    w.actionSelect_All->trigger();
    QCOMPARE(w.plainTextEditOutput->textCursor().selectedText(), QString("tagged_NN text_NN"));
    // The clipboard is cleared first, so text left there earlier cannot pass the comparison.
    QGuiApplication::clipboard()->clear();
    w.actionCopy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("tagged_NN text_NN"));
  }

  void modeSwitching() {
    Fixture f;
    MainWindow& w = f.window;
    // Puts the progress bar and output into a non-default state, so that a reset by a mode switch
    // can be seen.
    auto dirty = [&w] {
      w.progressBar->setValue(40);
      w.plainTextEditOutput->setPlainText("old");
    };
    dirty();
    w.radioButtonUserFiles->click();
    QVERIFY(!w.plainTextEditUserText->isEnabled() && !w.pushButtonUserTextClear->isEnabled());
    QVERIFY(w.listWidgetDragDropUserFiles->isEnabled() && w.pushButtonUserFilesLoad->isEnabled() &&
            w.pushButtonOpenDir->isEnabled() && w.pushButtonUserFilesClose->isEnabled() &&
            w.labelUserFilesCount->isEnabled());
    // In file mode the output title changes and the processed count starts at 0.
    QCOMPARE(w.labelOutputTitle->text(), QString("Processed Files:"));
    QCOMPARE(w.labelOutputCount->text(), QString("0"));
    QCOMPARE(w.progressBar->value(), 0);
    QVERIFY(w.plainTextEditOutput->toPlainText().isEmpty());
    QVERIFY(w.pushButtonStart->isEnabled() && w.comboBoxDisplayOrder->isEnabled());

    dirty();
    w.radioButtonUserFiles->click();  // the one already selected
    // Clicking the mode that is already selected still resets progress and output.
    QCOMPARE(w.progressBar->value(), 0);
    QVERIFY(w.plainTextEditOutput->toPlainText().isEmpty());

    w.radioButtonUserText->click();
    QVERIFY(w.plainTextEditUserText->isEnabled() && !w.listWidgetDragDropUserFiles->isEnabled());
    QCOMPARE(w.labelOutputTitle->text(), QString("Results"));
    // Back in text mode the count label is empty again.
    QCOMPARE(w.labelOutputCount->text(), QString());
  }

  void clearButtons() {
    Fixture f;
    MainWindow& w = f.window;
    w.plainTextEditUserText->setPlainText("some text");
    w.plainTextEditOutput->setPlainText("result");
    w.show_time_taken("Time taken", 2.0);
    w.pushButtonOutputClear->click();
    // Clearing the output leaves the input alone, and clearing the input leaves the output alone.
    QVERIFY(w.plainTextEditOutput->toPlainText().isEmpty());
    QCOMPARE(w.plainTextEditUserText->toPlainText(), QString("some text"));
    w.pushButtonUserTextClear->click();
    QVERIFY(w.plainTextEditUserText->toPlainText().isEmpty());
    w.radioButtonUserFiles->click();
    // The time-taken message stays in the status bar across the mode switch.
    QCOMPARE(w.statusbar->currentMessage(), QString("Time taken: 2.0 seconds"));
  }

  void progressIgnoresMinusOne() {
    Fixture f;
    // -1 leaves the bar where it was, here at 0.
    f.window.set_progress_value(-1);
    QCOMPARE(f.window.progressBar->value(), 0);
    f.window.set_progress_value(100);
    QCOMPARE(f.window.progressBar->value(), 100);
  }

  void timeText_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2.0 << "Time taken: 2.0 seconds";
    QTest::newRow("half") << 0.5 << "Time taken: 0.5 seconds";
    // As the rows show, values are rounded to four decimals and trailing zeros are dropped down to
    // one: 1.23456 gives 1.2346, 0.00001 gives 0.0, and 10.25 keeps both decimals.
    QTest::newRow("rounded") << 1.23456 << "Time taken: 1.2346 seconds";
    QTest::newRow("tiny") << 0.00001 << "Time taken: 0.0 seconds";
    QTest::newRow("ten") << 10.25 << "Time taken: 10.25 seconds";
  }
  void timeText() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(timeTakenText("Time taken", seconds), text);
  }

  void warningsGoThroughTheSeam() {
    Fixture f;
    f.window.show_warning("Something went wrong.");
    // The recorder captures the warning in place of a real message box.
    QCOMPARE(f.dialogs.requests().size(), 1);
    QCOMPARE(f.dialogs.requests()[0].kind, dialogs::Kind::Warning);
    QCOMPARE(f.dialogs.requests()[0].title, QString("Warning"));
    QCOMPARE(f.dialogs.requests()[0].text, QString("Something went wrong."));
  }

  // Shown and made to stick out of the bottom of the screen, the window is brought back.
  void fitsTheScreenOnceFramed() {
    Fixture f;
    MainWindow& w = f.window;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window gets the full screen size, moved 50 right and 80 down, so its frame runs past the
    // bottom and right edges.
    w.setGeometry(QRect(screen.topLeft() + QPoint(50, 80), screen.size()));
    // The window system applies geometry asynchronously, so the test waits until the frame
    // overflows.
    QTRY_VERIFY(!screen.contains(w.frameGeometry()));
    w.fitToScreen();
    // The layout's minimum width (above 800) is wider than the test screen: the height and
    // the top-left corner are what can fit there.
    const QRect frame = w.frameGeometry();
    QVERIFY2(frame.top() >= screen.top() && frame.bottom() <= screen.bottom() &&
                 frame.left() >= screen.left(),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())));
  }

  // Model folders that cannot be made: at start one message says where and why; the resource
  // folder itself is never made by the window.
  void unmakeableModelFolders_data() {
    QTest::addColumn<QString>("blocker");  // what lies where the resource folder should be
    QTest::addColumn<QString>("reason");
    // An empty blocker leaves nothing at the resource path; "file" puts a plain file there.
    QTest::newRow("missing") << ""
                             << "No such file or directory";
    QTest::newRow("a file") << "file"
                            << "Not a directory";
  }
  void unmakeableModelFolders() {
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString root = dir.filePath("resources");
    if (!blocker.isEmpty()) {
      QFile file(root);
      // Opening for writing creates the file, empty, at the resource path.
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    GetBaseNames::setResourceFolderOverride(root);
    // The scope guard restores the default resource folder even when a comparison below returns
    // early.
    const auto restore = qScopeGuard([] { GetBaseNames::setResourceFolderOverride(QString()); });
    DialogRecorder dialogs;
    MainWindow window;
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests()[0].kind, dialogs::Kind::Warning);
    // One warning names the resource folder, then each of the two model folders with the system's
    // reason.
    QCOMPARE(dialogs.requests()[0].text,
             "Parlune could not prepare its resource folder " + root +
                 ", so language models cannot be installed or used until this is fixed (free "
                 "some space, or make the folder writable, then start Parlune again).\n\n"
                 "Could not create the folder " +
                 root + "/language_models: " + reason +
                 ".\n"
                 "Could not create the folder " +
                 root + "/language_model_builds: " + reason + ".");
    // The window never creates the resource folder itself.
    QCOMPARE(QFileInfo(root).isDir(), false);
    QCOMPARE(window.comboBoxLanguage->count(), 0);
  }

  void startWithoutModel() {
    Fixture f;
    MainWindow& w = f.window;
    w.plainTextEditOutput->setPlainText("old");
    w.pushButtonStart->click();
    // With no model installed, Start only warns.
    QCOMPARE(f.dialogs.requests().size(), 1);
    QCOMPARE(f.dialogs.requests()[0].title, QString("Warning"));
    QVERIFY(f.dialogs.requests()[0].text.startsWith("The model could not be loaded."));
    QVERIFY(w.jobThread() == nullptr);
    QVERIFY(w.pushButtonStart->isEnabled());
    // No wait cursor is left behind after the load fails.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The old output is cleared even though no job ran.
    QVERIFY(w.plainTextEditOutput->toPlainText().isEmpty());
  }

  void fileCountAndClosing() {
    Fixture f;
    MainWindow& w = f.window;
    w.radioButtonUserFiles->click();
    w.listWidgetDragDropUserFiles->addFiles({"/d/a.txt", "/d/b.pdf", "/d/c.docx", "/d/d.doc"});
    // The .doc file is not counted, so four added files count 3.
    QCOMPARE(w.labelUserFilesCount->text(), QString("3"));
    // Close Files acts on the selected item.
    w.listWidgetDragDropUserFiles->item(1)->setSelected(true);
    w.labelOutputCount->setText("7");
    w.actionClose_Files->trigger();
    QCOMPARE(w.labelUserFilesCount->text(), QString("2"));
    // Closing files resets the processed count to 0.
    QCOMPARE(w.labelOutputCount->text(), QString("0"));
    w.pushButtonUserFilesClose->click();
    QCOMPARE(w.labelUserFilesCount->text(), QString("0"));
    w.plainTextEditOutput->setPlainText("old");
    // Closing all files on an empty list still clears the output.
    w.actionClose_All_Files->trigger();  // on an empty list
    QVERIFY(w.plainTextEditOutput->toPlainText().isEmpty());
    QCOMPARE(w.labelUserFilesCount->text(), QString("0"));
  }

  void modelFoldersAtStartUp() {
    TestResources resources;
    DialogRecorder dialogs;
    // The build folder is removed, so the window must make it at start-up.
    QDir(resources.builds()).removeRecursively();
    QFile marker(resources.packages() + "/keep.me");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    MainWindow window;
    QVERIFY(QFileInfo(resources.builds()).isDir());
    // The build folder is made again, empty, and the file already in the packages folder is left
    // in place.
    QVERIFY(QDir(resources.builds()).isEmpty());
    QVERIFY(marker.exists());
    // The window's model store uses the redirected folder.
    QCOMPARE(window.models().store().buildFolder(), resources.builds());
    // Icon and help paths all resolve under the test resource folder.
    QCOMPARE(window.icon_file, resources.root() + "/icons/orvale_crimson.png");
    QCOMPARE(window.help().helpFile(), resources.root() + "/help.pdf");
    QCOMPARE(window.help().licenseFile(), resources.root() + "/license.pdf");
    QCOMPARE(window.help().versionHistoryFile(), resources.root() + "/version_history.pdf");
    QVERIFY(dialogs.requests().isEmpty());
  }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
