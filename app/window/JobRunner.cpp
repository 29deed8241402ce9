/*
 * Runs each job's worker on a fresh QThread and mirrors the job in the window: the Start and Stop
 * buttons, the wait cursor, the progress bar and the time in the status bar. The worker's signals
 * reach this object through Qt's automatic connections across the thread boundary. The worker's
 * finished signal quits the thread, and the thread's finished signal restores the buttons and the
 * cursor. The runner owns both the thread and the worker until the next run or its own
 * destruction.
 */
#include "window/JobRunner.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>

#include "helpers/TimeText.h"
#include "jobs/JobWorker.h"

JobRunner::JobRunner(const Widgets& widgets, QObject* parent) : QObject(parent), widgets_(widgets) {
  connect(widgets_.stop, &QPushButton::clicked, this, &JobRunner::stop);
}

// Waiting here keeps a running QThread from being destroyed, which Qt treats as fatal.
JobRunner::~JobRunner() { stopAndWait(); }

bool JobRunner::running() const { return thread_ && thread_->isRunning(); }

void JobRunner::run(std::unique_ptr<JobWorker> worker,
                    std::function<void(const QString&)> showResult) {
  // The previous pair has finished: Start stays disabled until the thread's finished.
  worker_.reset();
  thread_ = std::make_unique<QThread>();
  worker_ = std::move(worker);
  // The worker is moved before start is connected, so start() runs on the new thread when started
  // fires.
  worker_->moveToThread(thread_.get());

  connect(worker_.get(), &JobWorker::signalProgress, this, &JobRunner::setProgress);
  connect(worker_.get(), &JobWorker::signalTime, this, &JobRunner::showTime);
  connect(worker_.get(), &JobWorker::signalWarning, this, &JobRunner::warning);
  connect(worker_.get(), &JobWorker::signalWarningScroll, this, &JobRunner::scrolledWarning);
  connect(worker_.get(), &JobWorker::signalResult, this, std::move(showResult));
  connect(worker_.get(), &JobWorker::signalFinished, thread_.get(), &QThread::quit);

  // Called before the thread starts, so the buttons switch before any worker signal can arrive.
  aboutToStart();
  connect(thread_.get(), &QThread::started, worker_.get(), &JobWorker::start);
  connect(thread_.get(), &QThread::finished, this, &JobRunner::finished);
  // The clock starts just before the thread does, and showTime reads it once.
  clock_.start();
  thread_->start();
}

void JobRunner::stop() {
  if (running() && worker_) worker_->requestStop();
}

void JobRunner::stopAndWait() {
  if (!running()) return;
  worker_->requestStop();
  thread_->quit();
  thread_->wait();
}

void JobRunner::aboutToStart() {
  widgets_.start->setEnabled(false);
  widgets_.stop->setEnabled(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void JobRunner::finished() {
  QApplication::restoreOverrideCursor();
  widgets_.start->setEnabled(true);
  widgets_.stop->setEnabled(false);
}

void JobRunner::setProgress(int value) { widgets_.progress->setValue(value); }

void JobRunner::showTime(const QString& message, double seconds) {
  // The results of a job reach the window before its time: measured here, the time includes
  // showing them, which is what the user waited for.
  if (clock_.isValid()) {
    // For example, a worker that reports 2.1 s, whose results then take 0.4 s to show, is shown as
    // about 2.5 s. Invalidating the clock makes any later time signal use the worker's own
    // seconds.
    seconds = clock_.nsecsElapsed() / 1e9;
    clock_.invalidate();
  }
  // The stopped and failed labels come from JobWorker and get texts of their own; any other
  // message is shown as the job's time.
  widgets_.status->showMessage(message == JobWorker::stoppedLabel()  ? stoppedText(seconds)
                               : message == JobWorker::failedLabel() ? failedText(seconds)
                                                                     : timeTakenText(message, seconds));
}
