// The language list follows the model folders: models added or removed by another program
// (or by hand) show up without a restart, the chosen model stays chosen while installed, and
// a removed chosen model is named in a message.
#include <QComboBox>
#include <QtTest>

#include "DialogRecorder.h"
#include "TestResources.h"
#include "window/ModelChooser.h"

namespace {

// Keys are read from each entry's item data, in list order, not from the shown language names.
QStringList entryKeys(const QComboBox& list) {
  QStringList keys;
  for (int i = 0; i < list.count(); ++i) keys << list.itemData(i).toString();
  return keys;
}

}  // namespace

class TestModelChooser : public QObject {
  Q_OBJECT

 private slots:
  void followsTheModelFolders_data() {
    QTest::addColumn<QStringList>("installed");  // unpacked folders at the start
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>(
        "change");  // "+key" adds a folder, "+key.whl" a package, "-key" removes
    QTest::addColumn<QStringList>("listed");  // by language name
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("warning");  // empty: none
    const QString de = forEngine("de_core_news_sm-1.0.0"), en = forEngine("en_core_web_sm-1.0.0"),
                  fr = forEngine("fr_core_news_sm-1.0.0");
    QTest::newRow("folder added, choice kept")
        << QStringList{en} << en << "+" + de << QStringList{en, de} << en << QString();
    QTest::newRow("package added, choice kept")
        << QStringList{en} << en << "+" + fr + "-py3-none-any.whl" << QStringList{en, fr} << en
        << QString();
    QTest::newRow("another model removed")
        << QStringList{de, en, fr} << de << "-" + fr << QStringList{en, de} << de << QString();
    QTest::newRow("chosen model removed")
        << QStringList{de, en} << de << "-" + de << QStringList{en} << en
        << "The model German (" + de +
               ") is no longer installed: its files were removed from the model folders. "
               "English (" +
               en + ") is chosen now.";
    QTest::newRow("last model removed")
        << QStringList{en} << en << "-" + en << QStringList{} << QString()
        << "The model English (" + en +
               ") is no longer installed: its files were removed from the model folders. No "
               "language model is installed now.";
  }
  void followsTheModelFolders() {
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QFETCH(QString, change);
    QFETCH(QStringList, listed);
    QFETCH(QString, current);
    QFETCH(QString, warning);
    TestResources resources;
    // Folders exist before the chooser is built, so `refill` lists them.
    for (const QString& key : installed) resources.addTinyModelFolder(key);
    DialogRecorder dialogs;
    QComboBox list;
    ModelChooser chooser(&list, resources.store(), nullptr);
    chooser.refill();
    // The starting choice is selected by key.
    list.setCurrentIndex(list.findData(chosen));
    QCOMPARE(chooser.selectedKey().value_or(QString()), chosen);
    // Following starts only after the starting state is set, so only the change below is observed.
    chooser.setFollowingFolders(true);

    // The key or package name after the leading '+' or '-'.
    const QString name = change.mid(1);
    if (change.startsWith('+') && name.endsWith(".whl"))
      resources.addTinyPackage(name);
    else if (change.startsWith('+'))
      resources.addTinyModelFolder(name);
    else
      QVERIFY(QDir(resources.builds() + "/" + name).removeRecursively());

    // The list is updated asynchronously, so this waits for it.
    QTRY_COMPARE(entryKeys(list), listed);
    QCOMPARE(chooser.selectedKey().value_or(QString()), current);
    // The message may arrive after the list has changed, so its count is also waited for. Rows
    // with an empty `warning` expect no dialog.
    QTRY_COMPARE(dialogs.requests().size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) {
      QCOMPARE(dialogs.requests()[0].kind, dialogs::Kind::Warning);
      QCOMPARE(dialogs.requests()[0].text, warning);
    }
  }

  // A model folder removed by hand is made again and still followed.
  void folderMadeAgainIsFollowed() {
    TestResources resources;
    resources.addTinyModelFolder();
    DialogRecorder dialogs;
    QComboBox list;
    ModelChooser chooser(&list, resources.store(), nullptr);
    chooser.refill();
    chooser.setFollowingFolders(true);
    // Removes the whole models folder, not just one model.
    QVERIFY(QDir(resources.builds()).removeRecursively());
    QTRY_COMPARE(list.count(), 0);
    // Waits for the folder to exist again before a model is added to it.
    QTRY_VERIFY(QFileInfo(resources.builds()).isDir());
    resources.addTinyModelFolder(forEngine("de_core_news_sm-1.0.0"));
    // The new model shows up, so following still works on the remade folder.
    QTRY_COMPARE(entryKeys(list), QStringList{forEngine("de_core_news_sm-1.0.0")});
  }

  // Start with a model removed before the list followed: a message that says so, and the list
  // read again.
  void loadingARemovedModel() {
    TestResources resources;
    resources.addTinyModelFolder();
    resources.addTinyModelFolder(forEngine("de_core_news_sm-1.0.0"));
    DialogRecorder dialogs;
    QComboBox list;
    ModelChooser chooser(&list, resources.store(), nullptr);
    chooser.refill();
    // Removed before following was turned on, so only `load` can notice it.
    QVERIFY(QDir(resources.builds() + forEngine("/de_core_news_sm-1.0.0")).removeRecursively());
    // `load` fails, shows one message naming the model by key and reads the list again, leaving
    // only English.
    QVERIFY(!chooser.load(forEngine("de_core_news_sm-1.0.0")));
    QCOMPARE(dialogs.requests().size(), 1);
    QVERIFY2(dialogs.requests()[0].text.contains(forEngine(
                 "The model de_core_news_sm-1.0.0 is no longer installed: its files were removed")),
             qPrintable(dialogs.summary()));
    QCOMPARE(entryKeys(list), QStringList{forEngine("en_core_web_sm-1.0.0")});
  }
};

QTEST_MAIN(TestModelChooser)
#include "test_model_chooser.moc"
