// The job runner alone: a made-up worker on its thread, the Start and Stop buttons, the wait
// cursor, progress, the time in the status bar, results, warnings and a stop request.
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QtTest>

#include "jobs/JobWorker.h"
#include "window/JobRunner.h"

namespace {

// Emits what it is told to; with `untilStopped` it works until asked to stop.
class ScriptedWorker : public JobWorker {
 public:
  explicit ScriptedWorker(bool untilStopped = false) : untilStopped_(untilStopped) {}
  void start() override {
    QElapsedTimer timer;
    timer.start();
    emit signalProgress(-1);
    emit signalProgress(40);
    emit signalWarning("half way");
    emit signalWarningScroll("some files", "a.txt\nb.txt");
    while (untilStopped_ && !stopRequested()) QThread::msleep(1);
    emit signalResult("tagged");
    emitTime(timer, stopRequested());
    emit signalFinished();
  }

 private:
  bool untilStopped_;
};

struct Widgets {
  Widgets() : runner({&start, &stop, &progress, &status}) {}
  QPushButton start, stop;
  QProgressBar progress;
  QStatusBar status;
  JobRunner runner;
};

}  // namespace

class TestJobRunner : public QObject {
  Q_OBJECT

 private slots:
  void runsAJobAndReturnsToIdle() {
    Widgets w;
    QStringList results;
    QSignalSpy warnings(&w.runner, &JobRunner::warning);
    QSignalSpy scrolled(&w.runner, &JobRunner::scrolledWarning);
    QVERIFY(!w.runner.thread());
    w.runner.run(std::make_unique<ScriptedWorker>(), [&](const QString& r) { results << r; });
    QVERIFY(!w.start.isEnabled());
    QVERIFY(w.stop.isEnabled());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTRY_VERIFY(w.start.isEnabled());
    QVERIFY(!w.stop.isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!w.runner.running());
    QCOMPARE(results, QStringList{"tagged"});
    QCOMPARE(w.progress.value(), 40);  // -1 left the bar where it was
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0][0].toString(), QString("half way"));
    QCOMPARE(scrolled.size(), 1);
    QCOMPARE(scrolled[0][1].toString(), QString("a.txt\nb.txt"));
    QVERIFY2(w.status.currentMessage().startsWith("Time taken: "),
             qPrintable(w.status.currentMessage()));

    // The next job brings a new thread and worker.
    QThread* first = w.runner.thread();
    QPointer<JobWorker> firstWorker = w.runner.worker();
    w.runner.run(std::make_unique<ScriptedWorker>(), [&](const QString& r) { results << r; });
    QVERIFY(w.runner.thread() != first);
    QVERIFY(!firstWorker);
    QTRY_VERIFY(w.start.isEnabled());
    QCOMPARE(results.size(), 2);
  }

  void theStopButtonEndsTheJob() {
    Widgets w;
    w.runner.run(std::make_unique<ScriptedWorker>(true), [](const QString&) {});
    QVERIFY(w.runner.running());
    w.stop.click();
    QTRY_VERIFY(w.start.isEnabled());
    QVERIFY2(w.status.currentMessage().startsWith("Job stopped after "),
             qPrintable(w.status.currentMessage()));
  }

  // Destroyed while a job runs: the job is stopped and its thread waited for.
  void aRunningJobIsStoppedWhenTheRunnerGoes() {
    auto w = std::make_unique<Widgets>();
    w->runner.run(std::make_unique<ScriptedWorker>(true), [](const QString&) {});
    QPointer<QThread> thread = w->runner.thread();
    QVERIFY(thread && thread->isRunning());
    w.reset();
    QVERIFY(!thread);
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
};

QTEST_MAIN(TestJobRunner)
#include "test_job_runner.moc"
