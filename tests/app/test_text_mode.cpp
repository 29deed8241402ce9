// Text mode from Start to result: job state of the window, the result, the time, Stop,
// closing during a job, and a new thread and worker per Start.
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestResources.h"
#include "helpers/LineSeparator.h"
#include "jobs/JobWorker.h"
#include "jobs/SingleTextProcessor.h"

namespace {

struct Fixture {
  Fixture() {
    resources.addTinyPackage();
    window = std::make_unique<MainWindow>();
  }
  TestResources resources;
  DialogRecorder dialogs;
  std::unique_ptr<MainWindow> window;
};

// Many rows, so that a stop request finds rows left to skip.
QString manyRows(int rows) {
  QStringList lines;
  for (int i = 0; i < rows; ++i)
    lines << QStringLiteral("The cat sat on the mat number %1.").arg(i);
  return lines.join('\n');
}

// The expected text of a job with the tiny model.
QString expectedResult(const MainWindow& w, const QString& text) {
  SingleTextProcessorParams p;
  p.nlp = parlune::Pipeline::load(PARLUNE_TINY_MODEL);
  p.display_order = w.comboBoxDisplayOrder->currentData().toStringList();
  p.display_format = w.radioButtonHorizontal->isChecked() ? "horizontal" : "vertical";
  p.replace_line_endings = w.radioButtonNoLineEndings->isChecked();
  p.text = text;
  return SingleTextProcessor(p).get_results();
}

}  // namespace

class TestTextMode : public QObject {
  Q_OBJECT

 private slots:
  void startTagsTypedText() {
    Fixture f;
    MainWindow& w = *f.window;
    const QString text = "The cat sat on the mat.\n\nDogs bark.";
    w.plainTextEditUserText->setPlainText(text);
    w.radioButtonVertical->click();
    w.comboBoxDisplayOrder->setCurrentText("word+lemma+pos");
    w.pushButtonStart->click();

    // Running state until the thread's finished reaches the window.
    QVERIFY(w.jobThread() != nullptr);
    QVERIFY(!w.pushButtonStart->isEnabled());
    QVERIFY(w.pushButtonStop->isEnabled());
    QVERIFY(QApplication::overrideCursor() &&
            QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    w.plainTextEditUserText->setPlainText("edited while the job runs");

    QTRY_VERIFY(w.pushButtonStart->isEnabled());
    QVERIFY(!w.pushButtonStop->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(w.plainTextEditOutput->toPlainText(), expectedResult(w, text));
    const QStringList lines = w.plainTextEditOutput->toPlainText().split('\n');
    QVERIFY(lines.first().startsWith("The\t"));
    for (const QString& line : lines) QCOMPARE(line.count('\t'), 2);
    QCOMPARE(w.progressBar->value(), 100);
    QVERIFY(w.statusbar->currentMessage().startsWith("Time taken: "));
    QVERIFY(w.statusbar->currentMessage().endsWith(" seconds"));
    QCOMPARE(f.dialogs.ofKind(dialogs::Kind::Information).size(), 1);  // unpacked on first use
    QCOMPARE(f.dialogs.ofKind(dialogs::Kind::Warning).size(), 0);
  }

  void emptyTextRunsAJob() {
    Fixture f;
    MainWindow& w = *f.window;
    w.plainTextEditOutput->setPlainText("old");
    w.pushButtonStart->click();
    QVERIFY(w.jobThread());
    QTRY_VERIFY(w.pushButtonStart->isEnabled());
    QVERIFY(w.plainTextEditOutput->toPlainText().isEmpty());
    QCOMPARE(w.progressBar->value(), 100);
  }

  void secondStartMakesNewThreadAndWorker() {
    Fixture f;
    MainWindow& w = *f.window;
    w.plainTextEditUserText->setPlainText("One line.");
    w.pushButtonStart->click();
    QTRY_VERIFY(w.pushButtonStart->isEnabled());
    QPointer<QThread> firstThread = w.jobThread();
    QPointer<JobWorker> firstWorker = w.jobWorker();
    QVERIFY(firstThread && firstWorker && firstThread->isFinished());
    w.radioButtonNoLineEndings->click();
    w.pushButtonStart->click();
    QVERIFY(firstThread.isNull());  // the replaced pair is released
    QVERIFY(firstWorker.isNull());
    QVERIFY(w.jobThread() && w.jobWorker());
    QVERIFY(w.jobWorker()->thread() == w.jobThread());
    QTRY_VERIFY(w.pushButtonStart->isEnabled());
    QCOMPARE(w.plainTextEditOutput->toPlainText(), expectedResult(w, "One line."));
    QCOMPARE(f.dialogs.ofKind(dialogs::Kind::Information).size(), 1);  // unpacked once only
  }

  // Stop pressed while the job runs: no result, the time is reported, the window is idle.
  void stopButtonStopsTheJob() {
    Fixture f;
    MainWindow& w = *f.window;
    w.plainTextEditUserText->setPlainText(manyRows(20000));
    w.statusbar->clearMessage();
    w.pushButtonStart->click();
    QVERIFY(w.jobWorker());
    // Pressed before the GUI thread returns to its event loop, long before 20000 rows are done.
    w.pushButtonStop->click();
    QTRY_VERIFY(w.pushButtonStart->isEnabled());
    QVERIFY(w.plainTextEditOutput->toPlainText().isEmpty());
    QCOMPARE(w.progressBar->value(), 0);
    QVERIFY2(w.statusbar->currentMessage().startsWith("Job stopped after "),
             qPrintable(w.statusbar->currentMessage()));
    QVERIFY(!w.pushButtonStop->isEnabled());
  }

  void closingDuringAJobStopsAndWaits() {
    Fixture f;
    MainWindow& w = *f.window;
    w.plainTextEditUserText->setPlainText(manyRows(20000));
    w.pushButtonStart->click();
    QThread* thread = w.jobThread();
    QVERIFY(thread && thread->isRunning());
    w.close();
    QVERIFY(thread->isFinished());
    QVERIFY(!w.isVisible());
    f.window.reset();  // destroying the window after the job is safe
  }
};

QTEST_MAIN(TestTextMode)
#include "test_text_mode.moc"
