// The Start cycle: load the model, pack the job settings, run the job on a new thread.
#include <QApplication>
#include <QThread>

#include "MainWindow.h"
#include "jobs/SingleTextProcessor.h"

void MainWindow::start() {
  if (jobRunning()) return;
  progressBar->setValue(0);
  clearOutput();
  // File mode starts the batch job; it is wired in together with the file dialogs.
  if (!radioButtonUserText->isChecked()) return;

  std::optional<QString> key;
  if (comboBoxLanguage->count() > 0) key = comboBoxLanguage->currentData().toString();
  NlpPipeline nlp = load_model(key);
  if (!nlp) return;

  SingleTextProcessorParams params;
  params.nlp = std::move(nlp);
  params.display_order = comboBoxDisplayOrder->currentData().toStringList();
  params.display_format = radioButtonHorizontal->isChecked() ? QStringLiteral("horizontal")
                                                             : QStringLiteral("vertical");
  params.replace_line_endings = radioButtonNoLineEndings->isChecked();
  params.text = plainTextEditUserText->toPlainText();
  process_user_text(params);
}

void MainWindow::process_user_text(const SingleTextProcessorParams& params) {
  // The previous pair has finished: Start stays disabled until the thread's finished.
  obj.reset();
  objThread = std::make_unique<QThread>();
  obj = std::make_unique<SingleTextProcessor>(params);
  obj->moveToThread(objThread.get());

  connect(obj.get(), &JobWorker::signalProgress, this, &MainWindow::set_progress_value);
  connect(obj.get(), &JobWorker::signalTime, this, &MainWindow::show_time_taken);
  connect(obj.get(), &JobWorker::signalWarning, this, &MainWindow::show_warning);
  connect(obj.get(), &JobWorker::signalResult, this, &MainWindow::show_processed_user_text);
  connect(obj.get(), &JobWorker::signalFinished, objThread.get(), &QThread::quit);

  threadAboutToStart();
  connect(objThread.get(), &QThread::started, obj.get(), &JobWorker::start);
  connect(objThread.get(), &QThread::finished, this, &MainWindow::threadFinished);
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
