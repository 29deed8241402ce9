// The Start cycle: load the model, pack the job settings, run the job on a new thread.
#include <QApplication>
#include <QThread>

#include "MainWindow.h"
#include "jobs/MultiTextProcessor.h"
#include "jobs/SingleTextProcessor.h"

void MainWindow::start() {
  if (jobRunning()) return;
  progressBar->setValue(0);
  clearOutput();

  std::optional<QString> key;
  if (comboBoxLanguage->count() > 0) key = comboBoxLanguage->currentData().toString();
  NlpPipeline nlp = load_model(key);
  if (!nlp) return;

  const QStringList displayOrder = comboBoxDisplayOrder->currentData().toStringList();
  const QString displayFormat = radioButtonHorizontal->isChecked() ? QStringLiteral("horizontal")
                                                                   : QStringLiteral("vertical");
  const bool replaceLineEndings = radioButtonNoLineEndings->isChecked();
  if (radioButtonUserText->isChecked()) {
    process_user_text({std::move(nlp), displayOrder, displayFormat, replaceLineEndings,
                       plainTextEditUserText->toPlainText()});
  } else {
    process_user_files({std::move(nlp), displayOrder, displayFormat, replaceLineEndings,
                        listWidgetDragDropUserFiles->getFileNames()});
  }
}

void MainWindow::process_user_text(const SingleTextProcessorParams& params) {
  startJob(std::make_unique<SingleTextProcessor>(params), &MainWindow::show_processed_user_text);
}

void MainWindow::process_user_files(const MultiTextProcessorParams& params) {
  startJob(std::make_unique<MultiTextProcessor>(params), &MainWindow::show_processed_user_file);
}

void MainWindow::startJob(std::unique_ptr<JobWorker> worker,
                          void (MainWindow::*showResult)(const QString&)) {
  // The previous pair has finished: Start stays disabled until the thread's finished.
  obj.reset();
  objThread = std::make_unique<QThread>();
  obj = std::move(worker);
  obj->moveToThread(objThread.get());

  connect(obj.get(), &JobWorker::signalProgress, this, &MainWindow::set_progress_value);
  connect(obj.get(), &JobWorker::signalTime, this, &MainWindow::show_time_taken);
  connect(obj.get(), &JobWorker::signalWarning, this, &MainWindow::show_warning);
  connect(obj.get(), &JobWorker::signalWarningScroll, this, &MainWindow::show_scrolled_warning);
  connect(obj.get(), &JobWorker::signalResult, this, showResult);
  connect(obj.get(), &JobWorker::signalFinished, objThread.get(), &QThread::quit);

  threadAboutToStart();
  connect(objThread.get(), &QThread::started, obj.get(), &JobWorker::start);
  connect(objThread.get(), &QThread::finished, this, &MainWindow::threadFinished);
  jobClock.start();
  objThread->start();
}

void MainWindow::threadAboutToStart() {
  pushButtonStart->setEnabled(false);
  pushButtonStop->setEnabled(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MainWindow::threadFinished() {
  QApplication::restoreOverrideCursor();
  pushButtonStart->setEnabled(true);
  pushButtonStop->setEnabled(false);
}
