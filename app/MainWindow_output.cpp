// The display options and the output display: what the jobs report, and saving it.
#include "MainWindow.h"
#include "helpers/OutputSaver.h"
#include "jobs/DisplayOptions.h"
#include "widgets/Dialogs.h"
#include "widgets/MessageBoxScroll.h"
#include "window/FileListController.h"
#include "window/OutputColours.h"
#include "window/StatisticsMenu.h"

#include <utility>

void MainWindow::set_up_output_display() {
  comboBoxDisplayOrder->clear();
  for (const DisplayOption& option : displayOptions())
    comboBoxDisplayOrder->addItem(option.name, option.components);
  comboBoxDisplayOrder->setCurrentText(QStringLiteral("word+pos_tag"));
}

void MainWindow::show_warning(const QString& message) {
  dialogs::warning(this, QStringLiteral("Warning"), message);
}

void MainWindow::show_scrolled_warning(const QString& message, const QString& scrollmessage) {
  MessageBoxScroll(this, QStringLiteral("Warning"), message, scrollmessage);
}

void MainWindow::show_processed_user_text(const QString& processed_text) {
  colours_->showText(processed_text, std::exchange(pendingWords_, nullptr));
}

void MainWindow::showTextStatistics() { statistics_->show(radioButtonUserText->isChecked()); }

void MainWindow::show_processed_user_file(const QString& name) {
  // Appending gives the same text as rebuilding the box, without the cost growing with it.
  if (plainTextEditOutput->document()->isEmpty())
    plainTextEditOutput->setPlainText(name);
  else
    plainTextEditOutput->appendPlainText(name);
  bool isNumber = false;
  int count = labelOutputCount->text().toInt(&isNumber);
  if (!isNumber) count = 0;  // emptied by a switch to text mode during the job
  labelOutputTitle->setText(QStringLiteral("Processed Files:"));
  labelOutputCount->setText(QString::number(count + 1));
}

void MainWindow::saveFile() {
  const QString path = files_->fileDialogs().saveFile(this, QStringLiteral("Save Display Output"),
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
