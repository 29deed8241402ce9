// Models installed for all users in a read-only system folder: listed after the user's own
// packages, unpacked into the user's build folder on first use only, never deleted by the
// model manager, and their unpacked copies removed once the system package is gone or replaced.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestPackages.h"
#include "TestResources.h"
#include "helpers/GetBaseNames.h"
#include "models/LanguageModelManager.h"
#include "models/SystemModelCopies.h"

namespace {

const QString kEn = forEngine("en_core_web_sm-1.0.0");
const QString kDe = forEngine("de_core_news_sm-1.0.0");
const QString kFr = forEngine("fr_core_news_sm-1.0.0");

QString packageName(const QString& key) { return key + "-py3-none-any.whl"; }

// A resource folder with the release tables and a system folder beside it that every
// GetBaseNames made meanwhile reports.
struct Fixture {
  Fixture() {
    resources.addReleaseTables();
    GetBaseNames::setSystemModelFolderOverride(system.path());
  }
  ~Fixture() { GetBaseNames::setSystemModelFolderOverride(QString()); }
  ModelStore store() const {
    return ModelStore::inResourceFolder(resources.root(), system.path());
  }
  // Puts a package of the tiny model named after `key` into the system folder.
  QString addSystemPackage(const QString& key) {
    const QString path = system.filePath(packageName(key));
    [&] { QVERIFY(writeFile(path, tinyPackageNamed(key.section('-', 0, 0)))); }();
    return path;
  }
  TestResources resources;
  QTemporaryDir system;
  DialogRecorder dialogs;
};

QStringList listing(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name);
}

QTreeWidgetItem* modelItem(QTreeWidget* tree, const QString& name) {
  return tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

}  // namespace

class TestSystemModels : public QObject {
  Q_OBJECT

 private slots:
  // The user's packages first, then the system's; a key of both is the user's.
  void catalogue() {
    Fixture f;
    f.resources.addTinyPackage();
    f.addSystemPackage(kEn);
    f.addSystemPackage(kDe);
    QList<QPair<QString, bool>> entries;
    for (const auto& item : f.store().installed())
      entries << qMakePair(item.second, item.first.system);
    QCOMPARE(entries, (QList<QPair<QString, bool>>{{kEn, false}, {kDe, true}}));
    // Without a system folder, nothing of it is listed.
    QCOMPARE(f.resources.store().installed().size(), size_t(1));
  }

  // First use unpacks into the user's build folder; the system folder and the user's package
  // folder stay as they were.
  void readInPlace() {
    Fixture f;
    f.addSystemPackage(kDe);
    const QStringList systemBefore = listing(f.system.path());
    const ModelStore::Folder folder = f.store().unpackedFolder(kDe);
    QVERIFY2(folder.path, qPrintable(folder.reason));
    QCOMPARE(*folder.path, f.resources.builds() + "/" + kDe);
    QCOMPARE(listing(f.resources.builds()), QStringList({system_models::noteName(kDe), kDe}));
    QCOMPARE(listing(f.resources.packages()), QStringList());
    QCOMPARE(listing(f.system.path()), systemBefore);
    // A second use finds the folder and unpacks nothing.
    int unpacked = 0;
    f.store().unpackedFolder(kDe, [&](const QString&) {
      ++unpacked;
      return QString();
    });
    QCOMPARE(unpacked, 0);
  }

  // At start the copies of withdrawn or replaced system packages go; the user's own stay.
  void withdrawnCopiesRemoved_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept");
    QTest::newRow("unchanged") << "none" << true;
    QTest::newRow("package removed") << "remove" << false;
    QTest::newRow("package replaced") << "replace" << false;
    QTest::newRow("no system folder") << "no folder" << false;
    QTest::newRow("user's own copy, system package removed") << "user copy" << true;
  }
  void withdrawnCopiesRemoved() {
    QFETCH(QString, change);
    QFETCH(bool, kept);
    Fixture f;
    const QString package = f.addSystemPackage(kDe);
    if (change == "user copy") {
      const QString own = f.resources.packages() + "/" + packageName(kDe);
      QVERIFY(QFile::copy(package, own));
      QVERIFY(f.store().unpack(own, kDe).isEmpty());
    } else {
      QVERIFY(f.store().unpackedFolder(kDe).path);
    }
    f.addSystemPackage(kFr);  // unused: never unpacked
    QTest::qWait(20);         // a replaced file gets another time
    if (change == "remove" || change == "user copy") QVERIFY(QFile::remove(package));
    if (change == "replace") {
      QVERIFY(QFile::remove(package));
      f.addSystemPackage(kDe);
    }
    const ModelStore store =
        change == "no folder" ? f.resources.store() : f.store();
    const QStringList removed = store.forgetWithdrawnSystemModels();
    QCOMPARE(removed, kept ? QStringList() : QStringList{kDe});
    QCOMPARE(QFileInfo(f.resources.builds() + "/" + kDe).isDir(), kept);
    QCOMPARE(listing(f.resources.builds()).contains(system_models::noteName(kDe)),
             kept && change == "none");
    // A note whose folder the user removed goes too.
    if (change == "none") {
      QVERIFY(QDir(f.resources.builds() + "/" + kDe).removeRecursively());
      QCOMPARE(f.store().forgetWithdrawnSystemModels(), QStringList());
      QCOMPARE(listing(f.resources.builds()), QStringList());
    }
  }

  // A note naming a path outside the system folder removes nothing there.
  void hostileNote() {
    Fixture f;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(elsewhere.path()).mkdir("keep"));
    QVERIFY(writeFile(f.resources.builds() + "/" + system_models::noteName("..") , "x\n"));
    QVERIFY(writeFile(f.resources.builds() + "/" + system_models::noteName(kDe),
                      "../../" + elsewhere.path().toUtf8() + "/keep\t1\t1\t1\n"));
    f.store().forgetWithdrawnSystemModels();
    QVERIFY(QFileInfo(elsewhere.path() + "/keep").isDir());
    QVERIFY(QFileInfo(f.resources.root()).isDir());
  }

  // The manager shows system models ticked and locked, says where they come from, never
  // lists them for deletion, and OK leaves the system folder alone.
  void modelManager() {
    Fixture f;
    f.addSystemPackage(kDe);
    f.addSystemPackage(forEngine("pl_core_news_sm-1.0.0"));  // not offered by the table
    f.resources.addTinyPackage();
    f.resources.addTinyPackage(packageName(kFr));  // the user's own, also in the system folder
    f.addSystemPackage(kFr);
    const QStringList systemBefore = listing(f.system.path());
    LanguageModelManager dialog(f.store(), nullptr);

    QTreeWidgetItem* de = modelItem(dialog.treeWidget, "de_core_news_sm");
    QTreeWidgetItem* pl = modelItem(dialog.treeWidget, "pl_core_news_sm");
    QTreeWidgetItem* fr = modelItem(dialog.treeWidget, "fr_core_news_sm");
    QVERIFY(de && pl && fr);
    for (QTreeWidgetItem* item : {de, pl}) {
      QCOMPARE(item->checkState(0), Qt::Checked);
      QVERIFY(!(item->flags() & Qt::ItemIsUserCheckable));
      QVERIFY(!(item->flags() & Qt::ItemIsEnabled));
      QVERIFY2(item->toolTip(0).contains(f.system.path()), qPrintable(item->toolTip(0)));
    }
    QCOMPARE(pl->parent()->text(0), QString("Polish"));
    QVERIFY(fr->flags() & Qt::ItemIsUserCheckable);  // the user's copy can go
    QVERIFY(!dialog.systemModelsNote()->isHidden());
    QVERIFY2(dialog.systemModelsNote()->text().contains(QDir::toNativeSeparators(f.system.path())),
             qPrintable(dialog.systemModelsNote()->text()));

    // Unticking the whole language, or all models, leaves the system models ticked.
    de->parent()->setCheckState(0, Qt::Unchecked);
    QCOMPARE(de->checkState(0), Qt::Checked);
    fr->setCheckState(0, Qt::Unchecked);
    modelItem(dialog.treeWidget, "en_core_web_sm")->setCheckState(0, Qt::Unchecked);
    QStringList toRemove = dialog.get_items_to_remove();
    toRemove.sort();
    QCOMPARE(toRemove, QStringList({kEn, kFr}));
    QCOMPARE(dialog.get_items_to_add(), QStringList());

    QSignalSpy finished(&dialog, &LanguageModelManager::signalFinished);
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    QVERIFY2(f.dialogs.ofKind(dialogs::Kind::Warning).isEmpty(), qPrintable(f.dialogs.summary()));
    QCOMPARE(listing(f.resources.packages()), QStringList());
    QCOMPARE(listing(f.system.path()), systemBefore);
    // French is still installed, now from the system folder: ticked and locked.
    QCOMPARE(fr->checkState(0), Qt::Checked);
    QVERIFY(!(fr->flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(dialog.labelDownloadStatus->text(), QString("Library is up to date."));
  }

  void noNoteWithoutSystemModels() {
    Fixture f;
    f.resources.addTinyPackage();
    LanguageModelManager dialog(f.store(), nullptr);
    QVERIFY(dialog.systemModelsNote()->isHidden());
  }

  // The main window lists system models at start, after removing withdrawn copies.
  void mainWindowStart() {
    Fixture f;
    f.resources.addTinyPackage();
    const QString de = f.addSystemPackage(kDe);
    QVERIFY(f.store().unpackedFolder(kDe).path);
    {
      MainWindow window;
      QCOMPARE(window.comboBoxLanguage->count(), 2);
      QCOMPARE(window.comboBoxLanguage->itemText(1), "German (" + kDe + ")");
    }
    QVERIFY(QFile::remove(de));
    MainWindow window;
    QCOMPARE(window.comboBoxLanguage->count(), 1);
    QCOMPARE(window.comboBoxLanguage->itemText(0), "English (" + kEn + ")");
    QVERIFY(!QFileInfo::exists(f.resources.builds() + "/" + kDe));
  }
};

QTEST_MAIN(TestSystemModels)
#include "test_system_models.moc"
