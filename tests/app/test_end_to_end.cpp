// The shipped English model from package file to tagged text, as a user meets it.
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestResources.h"
#include "helpers/LineSeparator.h"

class TestEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void shippedEnglishModel() {
    TestResources resources;
    // An empty text means the shipped package was copied in; any other text names the problem and
    // fails the test.
    const QString problem = resources.addShippedEnglishPackage();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    DialogRecorder dialogs;
    MainWindow w;
    // With only that package present, the language box selects it at start.
    QCOMPARE(w.comboBoxLanguage->currentText(), forEngine("English (en_core_web_sm-1.0.0)"));
    w.plainTextEditUserText->setPlainText(
        "The children were playing in the garden.\n\nShe has two cats.");
    w.comboBoxDisplayOrder->setCurrentText("word+pos+lemma");
    w.pushButtonStart->click();
    // Start comes back enabled when the job ends; loading the real model can be slow, hence two
    // minutes.
    QTRY_VERIFY_WITH_TIMEOUT(w.pushButtonStart->isEnabled(), 120000);
    QVERIFY2(dialogs.ofKind(dialogs::Kind::Warning).isEmpty(), qPrintable(dialogs.summary()));
    QCOMPARE(dialogs.ofKind(dialogs::Kind::Information).size(), 1);
    const QStringList rows = w.plainTextEditOutput->toPlainText().split('\n');
    // The two paragraphs come out as exactly two rows, with no blank row between them.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1], QString("She_PRON_she has_VERB_have two_NUM_two cats_NOUN_cat ._PUNCT_."));
    QVERIFY2(rows[0].contains("children_NOUN_child"), qPrintable(rows[0]));
    // Starting the job unpacked the package into its build folder.
    QVERIFY(QFileInfo(resources.builds() + forEngine("/en_core_web_sm-1.0.0/meta.json")).isFile());
  }
};

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
