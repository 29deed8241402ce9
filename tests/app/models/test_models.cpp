// Installed models: version check, language names, catalogue, language list, unpacking
// on first use and its failures, loading.
#include <QComboBox>
#include <QtTest>

#include "DialogRecorder.h"
#include "TestResources.h"
#include "models/ModelKey.h"
#include "models/ModelPackage.h"
#include "models/get_installed_language_models.h"
#include "window/ModelChooser.h"

namespace {

void touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

// Creates each name in `folder`: names ending in "/" as folders, the rest as empty files.
void populate(const QString& folder, const QStringList& names) {
  for (const QString& name : names) {
    if (name.endsWith('/'))
      QVERIFY(QDir(folder).mkpath(name));
    else
      touch(folder + "/" + name);
  }
}

QStringList keysOf(const InstalledModelMap& map) {
  QStringList keys;
  for (const auto& item : map) keys << item.second;
  return keys;
}

QStringList itemTexts(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

// Temporary unpacking folders left in the temporary location.
QStringList unpackFolders() {
  return QDir(QDir::tempPath()).entryList({"parlune_*"}, QDir::AllEntries | QDir::Hidden);
}

// The language list alone, driven by its controller.
struct Chooser {
  explicit Chooser(const TestResources& r) : chooser(&list, r.store(), nullptr) {
    chooser.refill();
  }
  ModelChooser& models() { return chooser; }
  QComboBox list;
  ModelChooser chooser;
};

const QString kKey = forEngine("en_core_web_sm-1.0.0");
const QString kPackageName = forEngine("en_core_web_sm-1.0.0-py3-none-any.whl");

}  // namespace

class TestModels : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;  // the temporary location while the tests run

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    QCOMPARE(QDir::tempPath(), QDir(tmp_.path()).canonicalPath());
  }

  void versionCheck_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");
    QTest::newRow("package") << "en_core_web_sm-1.0.0-py3-none-any.whl" << true;
    QTest::newRow("folder") << "en_core_web_sm-1.0.0" << true;
    QTest::newRow("patch differs") << "en_core_web_sm-1.0.7" << true;
    QTest::newRow("two numbers") << "en_core_web_sm-1.0" << true;
    QTest::newRow("minor differs") << "en_core_web_sm-1.1.0" << false;
    QTest::newRow("major differs") << "en_core_web_sm-2.0.0" << false;
    QTest::newRow("no second number: minor 0") << "en_core_web_sm-1" << true;
    QTest::newRow("no version") << "notes.txt" << false;
    QTest::newRow("no valid run") << "en_core_web_sm-1.0.0.tar" << false;
    QTest::newRow("dot run only") << ".hidden" << false;
  }
  void versionCheck() {
    QFETCH(QString, name);
    QFETCH(bool, fits);
    QCOMPARE(fits_engine_version(name, "1.0.0"), fits);
  }

  void languageNames_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("en") << "en"
                        << "English";
    QTest::newRow("de") << "de"
                        << "German";
    QTest::newRow("alternatives") << "es"
                                  << "Spanish";
    QTest::newRow("qualifier") << "el"
                               << "Greek";
    QTest::newRow("unknown") << "qq"
                             << "Noname";
    QTest::newRow("multi-language") << "xx"
                                    << "Noname";
  }
  void languageNames() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(get_language_name_from_code(code), name);
  }

  // Every language of the model release shows a plain name ("Vietnamese", not "Noname").
  void releaseLanguageNames() {
    QFile table(QStringLiteral(PARLUNE_SOURCE_DIR "/tools/release-languages.tsv"));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList names;
    for (const QString& line : QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'))) {
      if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
      const QString name = get_language_name_from_code(line.section(QLatin1Char('\t'), 0, 0));
      QVERIFY2(name != QLatin1String("Noname") && !name.contains(QLatin1Char(';')) &&
                   !name.contains(QLatin1Char(',')),
               qPrintable(line));
      names << name;
    }
    for (const char* expected : {"Korean", "Vietnamese", "Welsh", "Maltese", "Armenian"})
      QVERIFY2(names.contains(QLatin1String(expected)), expected);
  }

  void catalogue_data() {
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QStringList>("builds");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("paths");  // relative to the resource folder
    QTest::newRow("package before folder")
        << QStringList{kPackageName} << QStringList{kKey + "/"} << QStringList{kKey}
        << QStringList{"language_models/" + kPackageName};
    QTest::newRow("folders only") << QStringList{}
                                  << QStringList{kKey + "/", forEngine("de_core_news_sm-1.0.0/")}
                                  << QStringList{kKey, forEngine("de_core_news_sm-1.0.0")}
                                  << QStringList{
                                         "language_model_builds/" + kKey,
                                         forEngine("language_model_builds/de_core_news_sm-1.0.0")};
    QTest::newRow("xx never listed")
        << QStringList{forEngine("xx_sent_ud_sm-1.0.0-py3-none-any.whl")}
        << QStringList{forEngine("xx_sent_ud_sm-1.0.0/")} << QStringList{} << QStringList{};
    QTest::newRow("versions") << QStringList{"en_core_web_sm-1.99.0-py3-none-any.whl",
                                             forEngine("en_core_web_sm-1.0.3-py3-none-any.whl")}
                              << QStringList{"en_core_web_md-2.0.0/"}
                              << QStringList{forEngine("en_core_web_sm-1.0.3")}
                              << QStringList{forEngine(
                                     "language_models/en_core_web_sm-1.0.3-py3-none-any.whl")};
    QTest::newRow("stray names") << QStringList{"notes.whl",
                                                forEngine("1.0.0.whl"),
                                                "model.zip",
                                                forEngine("en_x-1.0.0.whl.part"),
                                                forEngine("en_x-1.0.0.whl"),
                                                kPackageName}
                                 << QStringList{forEngine("1.0.0/"), ".DS_Store", "readme.txt",
                                                forEngine(".en_core_web_sm-1.0.0.partial/")}
                                 << QStringList{kKey}
                                 << QStringList{"language_models/" + kPackageName};
    QTest::newRow("empty") << QStringList{} << QStringList{} << QStringList{} << QStringList{};
  }
  void catalogue() {
    QFETCH(QStringList, packages);
    QFETCH(QStringList, builds);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, paths);
    TestResources r;
    populate(r.packages(), packages);
    populate(r.builds(), builds);
    const InstalledModelMap map = get_installed_language_models(r.packages(), r.builds());
    QStringList actualKeys = keysOf(map), actualPaths;
    for (const auto& item : map) {
      QCOMPARE(item.first.model_key, item.second);
      QCOMPARE(item.first.model_name, item.second.section('-', 0, 0));
      actualPaths << QDir(QDir(r.root()).canonicalPath()).relativeFilePath(item.first.path);
    }
    // Listing order is the file system's; compare as sets where the order is not fixed.
    actualKeys.sort();
    keys.sort();
    actualPaths.sort();
    paths.sort();
    QCOMPARE(actualKeys, keys);
    QCOMPARE(actualPaths, paths);
  }

  void languageList_data() {
    QTest::addColumn<QStringList>("builds");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("current");
    QTest::newRow("ordered, default selected")
        << QStringList{forEngine("de_core_news_sm-1.0.0/"), forEngine("en_core_web_sm-1.0.0/"),
                       forEngine("en_core_web_md-1.0.0/"), forEngine("fr_dep_news_trf-1.0.0/")}
        << QStringList{forEngine("English (en_core_web_md-1.0.0)"),
                       forEngine("English (en_core_web_sm-1.0.0)"),
                       forEngine("French (fr_dep_news_trf-1.0.0)"),
                       forEngine("German (de_core_news_sm-1.0.0)")}
        << forEngine("en_core_web_sm-1.0.0");
    QTest::newRow("two versions of the default: last wins")
        << QStringList{forEngine("en_core_web_sm-1.0.3/"), forEngine("en_core_web_sm-1.0.10/"),
                       forEngine("en_core_web_sm-1.0.2/")}
        << QStringList{forEngine("English (en_core_web_sm-1.0.10)"),
                       forEngine("English (en_core_web_sm-1.0.2)"),
                       forEngine("English (en_core_web_sm-1.0.3)")}
        << forEngine("en_core_web_sm-1.0.3");
    QTest::newRow("no default: first")
        << QStringList{forEngine("fr_core_news_sm-1.0.0/"), forEngine("de_core_news_sm-1.0.0/")}
        << QStringList{forEngine("French (fr_core_news_sm-1.0.0)"),
                       forEngine("German (de_core_news_sm-1.0.0)")}
        << forEngine("fr_core_news_sm-1.0.0");
    QTest::newRow("none") << QStringList{} << QStringList{} << "";
  }
  void languageList() {
    QFETCH(QStringList, builds);
    QFETCH(QStringList, items);
    QFETCH(QString, current);
    TestResources r;
    populate(r.builds(), builds);
    DialogRecorder dialogs;
    Chooser w(r);
    QCOMPARE(itemTexts(&w.list), items);
    QCOMPARE(w.list.currentData().toString(), current);
    for (int i = 0; i < w.list.count(); ++i)
      QVERIFY(w.list.itemText(i).endsWith("(" + w.list.itemData(i).toString() + ")"));
    w.list.addItem("stale", forEngine("stale-1.0.0"));
    w.models().refill();
    QCOMPARE(itemTexts(&w.list), items);
  }

  void unpacksOnFirstUseOnly() {
    TestResources r;
    r.addTinyPackage();
    DialogRecorder dialogs;
    Chooser w(r);
    QCOMPARE(w.list.currentData().toString(), kKey);
    QVERIFY2(w.models().load(kKey), qPrintable(dialogs.summary()));
    const auto infos = dialogs.ofKind(dialogs::Kind::Information);
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos[0].title, QString("Information"));
    QCOMPARE(infos[0].text, QString("The model will be unzipped ready for use. This happens the "
                                    "first time a new model is used."));
    QVERIFY(QFileInfo(r.builds() + "/" + kKey + "/meta.json").isFile());
    QCOMPARE(folderListing(r.builds()), QStringList{kKey});
    QVERIFY(QFileInfo::exists(r.packages() + "/" + kPackageName));  // the package stays
    QCOMPARE(unpackFolders(), QStringList());                       // temporary folder removed
    const QString path = r.builds() + "/" + kKey;
    QVERIFY(w.models().disabledComponents(path));
    // Of the six, the tiny model has only the sentence splitter.
    QCOMPARE(w.models().disabledComponents(path).value_or(QStringList{"none"}),
             QStringList{"senter"});

    dialogs.clear();
    const NlpPipeline first = w.models().load(kKey);
    const NlpPipeline second = w.models().load(kKey);
    QVERIFY(first && second && first != second);  // a fresh pipeline on every call
    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(w.models().prepareFolder(kKey).path.value_or(QString()), path);
  }

  void folderOnlyLoadsWithoutBox() {
    TestResources r;
    r.addTinyModelFolder();
    DialogRecorder dialogs;
    Chooser w(r);
    QVERIFY2(w.models().load(kKey), qPrintable(dialogs.summary()));
    QVERIFY(dialogs.requests().isEmpty());
  }

  // A model may list components this engine lacks; disabled they load, so the probing load
  // must disable every one the application does not use.
  void unusedComponentsOfAModelAreDisabled() {
    TestResources r;
    const QString folder = r.addTinyModelFolder();
    // The tiny model has a "senter" of its own, after which the others are listed.
    const QStringList added = {"parser", "ner", "textcat", "sentencizer", "entity_linker"};
    const QStringList unused = added + QStringList{"senter"};
    QFile meta(folder + "/meta.json");
    QVERIFY(meta.open(QIODevice::ReadOnly));
    QByteArray text = meta.readAll();
    meta.close();
    const QByteArray list = "\"pipeline\": [";
    QVERIFY(text.contains(list));
    text.replace(list, list + "\"" + added.join("\", \"").toUtf8() + "\", ");
    QVERIFY(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
    meta.write(text);
    meta.close();
    DialogRecorder dialogs;
    Chooser w(r);
    const NlpPipeline nlp = w.models().load(kKey);
    QVERIFY2(nlp, qPrintable(dialogs.summary()));
    QCOMPARE(w.models().disabledComponents(folder).value_or(QStringList{"none"}), unused);
    QCOMPARE(QString::fromStdString(nlp->enabled_components().front()), QString("tagger"));
    QVERIFY(!nlp->operator()("The dog runs.").empty());
  }

  void missingKeyOrModel_data() {
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no key (empty list)")
        << false
        << "No language model is installed. Install one with File > Language Model "
           "Manager...";
    QTest::newRow("key without model (removed meanwhile)")
        << true
        << "The model " + kKey +
               " is no longer installed: its files were removed from %1 "
               "and %2. The language list has been read again.";
  }
  void missingKeyOrModel() {
    QFETCH(bool, withKey);
    QFETCH(QString, reason);
    TestResources r;
    DialogRecorder dialogs;
    Chooser w(r);
    QVERIFY(!w.models().load(withKey ? std::optional<QString>(kKey) : std::nullopt));
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests()[0].kind, dialogs::Kind::Warning);
    QCOMPARE(dialogs.requests()[0].text,
             "The model could not be loaded.\n\n" + reason.arg(r.packages(), r.builds()));
  }

  void damagedModelFolder() {
    TestResources r;
    const QString folder = r.addTinyModelFolder();
    QFile meta(folder + "/tagger.bin");
    QVERIFY(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
    meta.write("not a model");
    meta.close();
    DialogRecorder dialogs;
    Chooser w(r);
    QVERIFY(!w.models().load(kKey));
    QCOMPARE(dialogs.requests().size(), 1);
    QVERIFY(dialogs.requests()[0].text.startsWith("The model could not be loaded.\n\n"));
  }

  // Bad packages: nothing lands in the build folder or outside the temporary folder, the
  // user sees the warning, and the temporary folder is gone.
  void badPackages_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("not a ZIP archive") << 0;
    QTest::newRow("truncated archive") << 1;
    QTest::newRow("no model folder") << 2;
    QTest::newRow("member with ..") << 3;
    QTest::newRow("absolute member") << 4;
    QTest::newRow("link member") << 5;
    QTest::newRow("damaged member data") << 6;
  }
  void badPackages() {
    QFETCH(int, kind);
    TestResources r;
    const QString package = r.packages() + "/" + kPackageName;
    std::vector<ZipMember> members = readZip(PARLUNE_TINY_PACKAGE);
    QVERIFY(members.size() > 3);
    const QString escape = QDir(tmp_.path()).filePath("escaped.txt");
    switch (kind) {
      case 0: {
        QFile f(package);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no archive");
        break;
      }
      case 1: {
        QFile in(PARLUNE_TINY_PACKAGE), out(package);
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
        break;
      }
      case 2:
        members.erase(
            std::remove_if(members.begin(), members.end(),
                           [](const ZipMember& m) { return !m.name.contains(".dist-info"); }),
            members.end());
        QVERIFY(writeZip(package, members));
        break;
      case 3:
        members.push_back({"en_core_web_sm/../../escaped.txt", "x"});
        QVERIFY(writeZip(package, members));
        break;
      case 4:
        members.push_back({escape, "x"});
        QVERIFY(writeZip(package, members));
        break;
      case 5:
        members.push_back(
            {forEngine("en_core_web_sm/en_core_web_sm-1.0.0/link"), escape.toUtf8(), true});
        QVERIFY(writeZip(package, members));
        break;
      case 6: {
        QVERIFY(writeZip(package, members));
        QFile f(package);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int at = bytes.indexOf("tagger.bin") + 40;  // inside the stored data after the name
        for (int i = 0; i < 16; ++i) bytes[at + i] = char(bytes[at + i] ^ 0x5a);
        f.seek(0);
        f.write(bytes);
        break;
      }
    }
    DialogRecorder dialogs;
    Chooser w(r);
    QVERIFY(!w.models().load(kKey));
    QCOMPARE(dialogs.ofKind(dialogs::Kind::Information).size(), 1);
    const auto warnings = dialogs.ofKind(dialogs::Kind::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].text.startsWith("The model could not be loaded.\n\n"),
             qPrintable(warnings[0].text));
    QCOMPARE(folderListing(r.builds()), QStringList());
    QVERIFY(!QFileInfo::exists(escape));
    QCOMPARE(unpackFolders(), QStringList());
  }

  void oversizedArchiveIsRefused() {
    QTemporaryDir dest;
    const QString error = model_package::extractArchive(PARLUNE_TINY_PACKAGE, dest.path(), 1000);
    QVERIFY(error.contains("more than 1000 bytes"));
    QVERIFY(model_package::extractArchive(PARLUNE_TINY_PACKAGE, dest.path()).isEmpty());
  }

  void modelFolderWalk() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(forEngine("en_core_web_sm-1.0.0.dist-info")));
    QVERIFY(QDir(root.path()).mkpath(forEngine("en_core_web_sm/en_core_web_sm-1.0.0/tagger")));
    QCOMPARE(model_package::findModelFolder(root.path(), kKey),
             root.path() + forEngine("/en_core_web_sm/en_core_web_sm-1.0.0"));
    QCOMPARE(model_package::findModelFolder(root.path(), forEngine("de_core_news_sm-1.0.0")),
             QString());
  }

  // When the new folder cannot be moved into place, the old one is still there.
  void failedInstallKeepsTheOldFolder() {
    TestResources r;
    QVERIFY(QDir(r.builds()).mkpath(kKey + "/old"));
    QTemporaryDir unpacked;
    const QString model = unpacked.path() + "/" + kKey;
    QVERIFY(QDir().mkpath(model + "/new"));
    const QString target = r.builds() + "/" + kKey;
    bool failed = false;  // the first move into the target fails
    const auto renameFailingOnce = [&](const QString& from, const QString& to) {
      if (to == target && !failed) return !(failed = true);
      return model_package::renamePath(from, to);
    };
    QVERIFY(!model_package::installModelFolder(model, r.builds(), renameFailingOnce).isEmpty());
    QVERIFY(QFileInfo::exists(target + "/old"));
    QVERIFY(!QFileInfo::exists(target + "/new"));
    QCOMPARE(folderListing(r.builds()), QStringList{kKey});
    QVERIFY(QDir().mkpath(model + "/new"));
    QVERIFY(model_package::installModelFolder(model, r.builds()).isEmpty());
    QVERIFY(QFileInfo::exists(target + "/new"));
    QVERIFY(!QFileInfo::exists(target + "/old"));
    QCOMPARE(folderListing(r.builds()), QStringList{kKey});
  }

  void unpackReplacesAnOldFolderOfThatName() {
    TestResources r;
    QVERIFY(QDir(r.builds()).mkpath(kKey + "/stale"));
    QVERIFY(model_package::unpack(PARLUNE_TINY_PACKAGE, kKey, r.builds()).isEmpty());
    QVERIFY(!QFileInfo::exists(r.builds() + "/" + kKey + "/stale"));
    QVERIFY(QFileInfo::exists(r.builds() + "/" + kKey + "/meta.json"));
    QCOMPARE(folderListing(r.builds()), QStringList{kKey});
  }
};

QTEST_MAIN(TestModels)
#include "test_models.moc"
