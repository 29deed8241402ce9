// Start-up: identity, title, style sheet, font rules, and where the resource folder lies.
#include <QApplication>
#include <QFont>
#include <QStandardPaths>
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "SetupMain.h"
#include "TestResources.h"
#include "helpers/AppConfig.h"
#include "helpers/GetBaseNames.h"
#include "window/HelpMenu.h"

namespace {

// Parent folders are made first. A failing QVERIFY here only returns from this helper: the test is
// marked failed, but the caller goes on.
void writeFile(const QString& path, const QByteArray& data = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(data);
}

}  // namespace

// The window comes from main rather than being made here, so the checks see the window that real
// start-up builds.
class TestStartup : public QObject {
  Q_OBJECT
  MainWindow* window_;

 public:
  explicit TestStartup(MainWindow* window) : window_(window) {}

 private slots:
  void identityAndTitle() {
    QCOMPARE(QCoreApplication::organizationName(), QString("Orvale"));
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    QCOMPARE(QCoreApplication::applicationName(), QString("Parlune"));
    QCOMPARE(QCoreApplication::applicationVersion(), QString("2.1.1"));
    QCOMPARE(window_->windowTitle(), QString("Parlune (ver. 2.1.1)"));
    QCOMPARE(window_->help().copyrightYear(), QString("2024"));
    QCOMPARE(window_->help().releaseDate(), QString("March 9, 2024"));
    QCOMPARE(window_->help().description(), QString(appconfig::kDescription));
    // The start-up window is shown and has no parent, so it is top-level.
    QVERIFY(window_->isVisible());
    QVERIFY(window_->parent() == nullptr);
  }

  void styleSheet() {
    const QFont font;
    // The applied style sheet is built from the default font's family and point size; the second
    // comparison pins its exact text.
    QCOMPARE(qApp->styleSheet(), startup::styleSheetFor(font.family(), font.pointSize()));
    QCOMPARE(startup::styleSheetFor("Segoe UI", 9),
             QString(" * {font-family: 'Segoe UI';font-size: 9pt;}"));
  }

  void lucidaGrandeSubstitution_data() {
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("substitute");
    QTest::newRow("10.9") << "10.9" << true;
    // Releases must be compared by number, not as text: "10.10" needs substitution even though it
    // sorts before "10.9" as a string.
    QTest::newRow("10.10") << "10.10" << true;
    QTest::newRow("10.15") << "10.15" << true;
    QTest::newRow("11") << "11" << true;
    QTest::newRow("11.2.3") << "11.2.3" << true;
    // Releases below 10.9, and an empty string, get no substitution.
    QTest::newRow("10.8") << "10.8" << false;
    QTest::newRow("10.8.5") << "10.8.5" << false;
    QTest::newRow("empty") << "" << false;
  }
  void lucidaGrandeSubstitution() {
    QFETCH(QString, release);
    QFETCH(bool, substitute);
    QCOMPARE(startup::needsLucidaGrandeSubstitution(release), substitute);
  }

  void fontFamily_data() {
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("chosen");
    // Preferences are searched in their own order, not the installed order, so "Segoe UI" beats
    // "Calibri" even though it is listed later.
    QTest::newRow("first preferred") << QStringList{"Arial", "Calibri", "Segoe UI"} << "Segoe UI";
    QTest::newRow("second preferred") << QStringList{"Arial", "Calibri"} << "Calibri";
    // When no preferred family is installed, the fallback is returned.
    QTest::newRow("fallback") << QStringList{"Arial"} << "Default";
  }
  void fontFamily() {
    QFETCH(QStringList, families);
    QFETCH(QString, chosen);
    QCOMPARE(startup::chooseFontFamily(families, {"Segoe UI", "Calibri"}, "Default"), chosen);
  }

  void developmentTree() {
    QTemporaryDir root;
    // The temporary tree has CMakeLists.txt and to_include at its root. Searching from build, or
    // from a folder two levels below it, finds root/to_include. A folder name not in the tree
    // gives an empty string.
    writeFile(root.filePath("CMakeLists.txt"));
    QVERIFY(QDir(root.path()).mkpath("to_include"));
    QVERIFY(QDir(root.path()).mkpath("build/tests/app"));
    const QString expected = QDir(root.path()).filePath("to_include");
    QCOMPARE(resources::findDevelopmentFolder(root.filePath("build"), "to_include"), expected);
    QCOMPARE(resources::findDevelopmentFolder(root.filePath("build/tests/app"), "to_include"),
             expected);
    QCOMPARE(resources::findDevelopmentFolder(root.filePath("build"), "other"), QString());
    QTemporaryDir installed;  // no source tree around it
    QCOMPARE(resources::findDevelopmentFolder(installed.path(), "to_include"), QString());
    // The installed copy is looked for in share/<app> beside the binary's bin folder.
    QCOMPARE(resources::installedCopyFolder("/opt/parlune/bin"),
             QString("/opt/parlune/share/parlune"));
  }

  // The installed build: app_resources in the data folder, seeded once from the installed copy.
  void installedBuildSeedsOnce() {
    QTemporaryDir prefix, data;
    const QString shipped = prefix.filePath("share/parlune");
    writeFile(shipped + "/help.pdf", "help");
    writeFile(shipped + "/icons/orvale_crimson.png", "png");
    writeFile(shipped + "/language_models/en_core_web_sm-1.0.0-py3-none-any.whl", "whl");
    // The first call copies the shipped tree into app_resources under the data folder and leaves
    // no folder with a ".partial" suffix.
    const QString folder =
        resources::prepareInstalledFolder(data.filePath("Orvale/Parlune"), shipped);
    QCOMPARE(folder, data.filePath("Orvale/Parlune/app_resources"));
    QVERIFY(QFileInfo(folder + "/icons/orvale_crimson.png").isFile());
    QVERIFY(QFileInfo(folder + "/language_models/en_core_web_sm-1.0.0-py3-none-any.whl").isFile());
    QVERIFY(!QFileInfo::exists(folder + ".partial"));

    // What the user changed stays changed: a removed model is not brought back.
    QVERIFY(QFile::remove(folder + "/language_models/en_core_web_sm-1.0.0-py3-none-any.whl"));
    // A second call returns the same folder without copying again, so the removed file stays
    // removed.
    QCOMPARE(resources::prepareInstalledFolder(data.filePath("Orvale/Parlune"), shipped), folder);
    QVERIFY(!QFileInfo::exists(folder + "/language_models/en_core_web_sm-1.0.0-py3-none-any.whl"));

    // Without an installed copy the folder is still made, empty; the window creates its model
    // folders.
    QTemporaryDir bare;
    // Even with no shipped copy, the returned folder exists.
    const QString empty =
        resources::prepareInstalledFolder(bare.path(), prefix.filePath("missing"));
    QVERIFY(QFileInfo(empty).isDir());
  }

  // A data folder that cannot be made: the reason names the folder and the system's cause.
  void unmakeableResourceFolder() {
    QTemporaryDir prefix, data;
    const QString shipped = prefix.filePath("share/parlune");
    writeFile(shipped + "/help.pdf", "help");
    // A plain file stands where the first folder of the path must go, so making the folder fails
    // with the system's "Not a directory" reason.
    writeFile(data.filePath("Orvale"), "a file where the folder should be");
    QString why;
    const QString folder =
        resources::prepareInstalledFolder(data.filePath("Orvale/Parlune"), shipped, {}, &why);
    // The reason names the full target folder and ends with the cause and a full stop; the folder
    // path is still returned on failure.
    QCOMPARE(why, "Could not create the folder " + folder + ": Not a directory.");
    QVERIFY(!QFileInfo::exists(folder + ".partial"));
  }
};

// A custom main lets setupMain build the application and window the way real start-up does, then
// hands that window to the test object.
int main(int argc, char** argv) {
  // Resources and dialog recording are set up before setupMain, so the window is built with both
  // in place.
  TestResources resources;
  DialogRecorder dialogs;
  const StartupConstants constants{appconfig::kOrganizationName, appconfig::kOrganizationDomain,
                                   appconfig::kApplicationName,  appconfig::kVersion,
                                   appconfig::kReleaseDate,      appconfig::kReleaseYear,
                                   appconfig::kDescription};
  SetupResult setup = setupMain(
      argc, argv, [] { return new MainWindow; }, constants);
  // The title is set here, as in start-up, so identityAndTitle can check it.
  setup.window->setWindowTitle(startup::windowTitle());
  TestStartup test(setup.window.get());
  // This lets QTest resolve source-relative paths, as QTEST_MAIN would.
  QTEST_SET_MAIN_SOURCE_PATH
  const int failed = QTest::qExec(&test, argc, argv);
  // The window is destroyed here, before main returns and the resources and dialog recorder are
  // destroyed.
  setup.window.reset();
  return failed;
}

#include "test_startup.moc"
