// The model key and the model store: parsing keys and package file names, the names a
// download writes first, installing a package, removing inside the two folders only, and
// dropping the unpacked folder of a shipped package that changed.
#include <QtTest>

#include "TestResources.h"
#include "models/ModelKey.h"
#include "models/ModelStore.h"

namespace {

void writeFile(const QString& path, const QByteArray& data = "x") {
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(data), qint64(data.size()));
}

}  // namespace

class TestModelStore : public QObject {
  Q_OBJECT

 private slots:
  void keys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");  // empty: no key
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("multiLanguage");
    QTest::newRow("key") << "en_core_web_sm-1.0.0"
                         << "en_core_web_sm-1.0.0"
                         << "en" << false;
    QTest::newRow("more parts") << "de_core_news_sm-1.2.3-py3-none-any"
                                << "de_core_news_sm-1.2.3"
                                << "de" << false;
    QTest::newRow("multi-language") << "xx_sent_ud_sm-1.0.0"
                                    << "xx_sent_ud_sm-1.0.0"
                                    << "xx" << true;
    QTest::newRow("empty version") << "en_core_web_sm-"
                                   << "en_core_web_sm-"
                                   << "en" << false;
    QTest::newRow("no dash") << "en_core_web_sm"
                             << ""
                             << "" << false;
    QTest::newRow("no name") << "-1.0.0"
                             << ""
                             << "" << false;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << false;
  }
  void keys() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, code);
    QFETCH(bool, multiLanguage);
    const std::optional<ModelKey> parsed = ModelKey::parse(text);
    QCOMPARE(parsed.has_value(), !key.isEmpty());
    if (!parsed) return;
    QCOMPARE(parsed->text(), key);
    QCOMPARE(parsed->modelName() + "-" + parsed->version(), key);
    QCOMPARE(parsed->languageCode(), code);
    QCOMPARE(parsed->isMultiLanguage(), multiLanguage);
  }

  void packageFileNames_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("key");  // empty: no key
    QTest::newRow("package") << "en_core_web_sm-1.0.0-py3-none-any.whl"
                             << "en_core_web_sm-1.0.0";
    QTest::newRow("short") << "en_core_web_sm-1.0.0.whl"
                           << "en_core_web_sm-1.0.0";
    QTest::newRow("other suffix") << "en_core_web_sm-1.0.0-py3-none-any.zip"
                                  << "";
    QTest::newRow("partial download") << ".en_core_web_sm-1.0.0-py3-none-any.whl.42.part"
                                      << "";
    QTest::newRow("no key") << "notes.whl"
                            << "";
  }
  void packageFileNames() {
    QFETCH(QString, fileName);
    QFETCH(QString, key);
    const std::optional<ModelKey> parsed = ModelKey::fromPackageFileName(fileName);
    QCOMPARE(parsed ? parsed->text() : QString(), key);
  }

  void aKeyNamesItsPackageFile() {
    const ModelKey key("en_core_web_sm", "1.0.0");
    QCOMPARE(key.packageFileName(), QString("en_core_web_sm-1.0.0-py3-none-any.whl"));
    QVERIFY(ModelKey::fromPackageFileName(key.packageFileName()) == key);
  }

  void folders() {
    const ModelStore store = ModelStore::inResourceFolder("/r");
    QCOMPARE(store.packageFolder(), QString("/r/language_models"));
    QCOMPARE(store.buildFolder(), QString("/r/language_model_builds"));
  }

  void createsOnlyTheMissingFoldersOneLevelDeep() {
    QTemporaryDir root;
    const ModelStore store = ModelStore::inResourceFolder(root.path());
    writeFile(store.packageFolder() + "/keep.me");
    QCOMPARE(store.createFolders(), QStringList());
    QVERIFY(QFileInfo(store.buildFolder()).isDir());
    QVERIFY(QFileInfo::exists(store.packageFolder() + "/keep.me"));
    const ModelStore nowhere = ModelStore::inResourceFolder(root.filePath("missing"));
    // Each failure names its folder and the system's reason.
    QCOMPARE(nowhere.createFolders(),
             QStringList({"Could not create the folder " + nowhere.packageFolder() +
                              ": No such file or directory.",
                          "Could not create the folder " + nowhere.buildFolder() +
                              ": No such file or directory."}));
    QVERIFY(!QFileInfo::exists(root.filePath("missing")));
  }

  // What a download writes first is never listed; placed, it is.
  void aPartialDownloadIsListedOnlyOncePlaced() {
    TestResources r;
    const ModelStore store = r.store();
    const ModelKey key("en_core_web_sm", forEngine("1.0.0"));
    const QString partial = store.partialPackagePath(key);
    QCOMPARE(QFileInfo(partial).absolutePath(), store.packageFolder());
    QVERIFY(QFileInfo(partial).fileName().startsWith("."));
    QVERIFY(!ModelKey::fromPackageFileName(QFileInfo(partial).fileName()));
    writeFile(partial);
    QVERIFY(store.installed().empty());
    QCOMPARE(store.placePackage(partial, key), QString());
    QVERIFY(!QFileInfo::exists(partial));
    QVERIFY(QFileInfo(store.packagePath(key)).isFile());
    QVERIFY(store.installed().containsKey(key.text()));
  }

  // Partial files whose writer has gone are removed; those of running processes and every
  // other file stay.
  void stalePartialsRemoved() {
    TestResources r;
    QProcess finished;
    finished.start("true", QStringList());
    QVERIFY(finished.waitForStarted());
    const qint64 gone = finished.processId();
    QVERIFY(finished.waitForFinished());
    const QString package = "de_core_news_sm-1.0.0-py3-none-any.whl";
    const QString stale = QString(".%1.%2.part").arg(package).arg(gone);
    const QStringList kept = {
        QString(".%1.%2.part").arg(package).arg(QCoreApplication::applicationPid()),
        QString(".%1.1.part").arg(package),  // init runs
        QString(".%1.%2.part.bak").arg(package).arg(gone),
        QString("%1.%2.part").arg(package).arg(gone), package};
    for (const QString& name : kept + QStringList{stale}) writeFile(r.packages() + "/" + name);
    QCOMPARE(r.store().removeStalePartials(), QStringList{stale});
    QStringList left = QDir(r.packages()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
  }

  // A copy that fails names the system's reason and the file; nothing is left behind.
  void installNamesTheReason() {
    TestResources r;
    const ModelKey key("de_core_news_sm", "1.0.0");
    const QString error = r.store().install(r.root() + "/missing.whl", key);
    QVERIFY2(error.contains(QDir::toNativeSeparators(r.root() + "/missing.whl") +
                            ": No such file or directory."),
             qPrintable(error));
    QCOMPARE(QDir(r.packages()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  void installCopiesThePackageIn() {
    TestResources r;
    QTemporaryDir source;
    writeFile(source.filePath("chosen.whl"), "package");
    const ModelKey key("de_core_news_sm", forEngine("1.0.0"));
    QCOMPARE(r.store().install(source.filePath("chosen.whl"), key), QString());
    QFile installed(r.store().packagePath(key));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), QByteArray("package"));
    QVERIFY(QFileInfo::exists(source.filePath("chosen.whl")));
    QVERIFY(!r.store().install(source.filePath("missing.whl"), key).isEmpty());
    QCOMPARE(QDir(r.packages()).entryList(QDir::Files | QDir::Hidden),
             QStringList{key.packageFileName()});
  }

  void removesOnlyInsideItsFolders() {
    TestResources r;
    QTemporaryDir outside;
    writeFile(outside.filePath("victim.txt"));
    writeFile(r.builds() + forEngine("/en_core_web_sm-1.0.0/meta.json"));
    writeFile(r.packages() + forEngine("/en_core_web_sm-1.0.0-py3-none-any.whl"));
    const ModelStore store = r.store();
    QVERIFY(!store.remove(outside.filePath("victim.txt")).isEmpty());
    QVERIFY(QFileInfo::exists(outside.filePath("victim.txt")));
    QVERIFY(!store.remove(r.builds() + forEngine("/en_core_web_sm-1.0.0/meta.json")).isEmpty());
    QCOMPARE(store.remove(r.builds() + forEngine("/en_core_web_sm-1.0.0")), QString());
    QCOMPARE(store.remove(r.packages() + forEngine("/en_core_web_sm-1.0.0-py3-none-any.whl")),
             QString());
    QCOMPARE(store.remove(r.packages() + "/gone.whl"), QString());
    QVERIFY(store.installed().empty());
  }

  void aChangedShippedPackageTakesItsUnpackedFolder_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("package") << forEngine("language_models/en_core_web_sm-1.0.0-py3-none-any.whl")
                             << true;
    QTest::newRow("document") << "help.pdf" << false;
    QTest::newRow("package elsewhere")
        << forEngine("other/en_core_web_sm-1.0.0-py3-none-any.whl") << false;
    QTest::newRow("not a package")
        << forEngine("language_models/en_core_web_sm-1.0.0.zip") << false;
  }
  void aChangedShippedPackageTakesItsUnpackedFolder() {
    QFETCH(QString, relative);
    QFETCH(bool, dropped);
    TestResources r;
    writeFile(r.builds() + forEngine("/en_core_web_sm-1.0.0/meta.json"));
    ModelStore::forgetUnpackedOf(r.root(), relative);
    QCOMPARE(!QFileInfo::exists(r.builds() + forEngine("/en_core_web_sm-1.0.0")), dropped);
  }
};

QTEST_MAIN(TestModelStore)
#include "test_model_store.moc"
