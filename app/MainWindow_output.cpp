// The display options, what the workers report to the window, and saving the output.
#include "MainWindow.h"
#include "helpers/OutputSaver.h"
#include "helpers/TimeText.h"
#include "jobs/DisplayOptions.h"
#include "jobs/JobWorker.h"
#include "widgets/Dialogs.h"

void MainWindow::set_up_output_display() {
  comboBoxDisplayOrder->clear();
  for (const DisplayOption& option : displayOptions())
    comboBoxDisplayOrder->addItem(option.name, option.components);
  comboBoxDisplayOrder->setCurrentText(QStringLiteral("word+pos_tag"));
}

void MainWindow::set_progress_value(int value) { progressBar->setValue(value); }

void MainWindow::show_time_taken(const QString& message, double time_taken) {
  // The results of a job reach the window before its time: measured here, the time includes
  // showing them, which is what the user waited for.
  if (jobClock.isValid()) {
    time_taken = jobClock.nsecsElapsed() / 1e9;
    jobClock.invalidate();
  }
  statusbar->showMessage(message == JobWorker::stoppedLabel() ? stoppedText(time_taken)
                                                              : timeTakenText(message, time_taken));
}

void MainWindow::show_warning(const QString& message) {
  dialogs::warning(this, QStringLiteral("Warning"), message);
}

void MainWindow::show_processed_user_text(const QString& processed_text) {
  plainTextEditOutput->clear();
  plainTextEditOutput->setPlainText(processed_text);
}

void MainWindow::saveFile() {
  const QString path = fileIOGUI.saveFile(this, QStringLiteral("Save Display Output"),
                                          QStringLiteral("parlune_display_output"));
  if (path.isEmpty()) return;
  const QString error =
      output_saver::save(path, output_saver::plainText(*plainTextEditOutput->document()));
  if (error.isEmpty()) return;
  dialogs::warning(this, QStringLiteral("Warning"),
                   QStringLiteral("A problem was encountered trying to save the results to the "
                                  "following file:\n%1\n\nError: %2")
                       .arg(path, error));
}
