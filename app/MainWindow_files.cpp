// The file list, the file dialogs and the file job's reports.
#include "MainWindow.h"
#include "widgets/MessageBoxScroll.h"

void MainWindow::update_user_file_count() {
  labelUserFilesCount->setText(QString::number(listWidgetDragDropUserFiles->getFileCount()));
}

void MainWindow::closeFiles() {
  listWidgetDragDropUserFiles->removeFiles();
  labelUserFilesCount->setText(QString::number(listWidgetDragDropUserFiles->getFileCount()));
  clearOutput();
}

void MainWindow::closeAllFiles() {
  listWidgetDragDropUserFiles->removeAllFiles();
  labelUserFilesCount->setText(QString::number(listWidgetDragDropUserFiles->getFileCount()));
  clearOutput();
}

void MainWindow::openFiles() {
  addChosenFiles(fileIOGUI.openFiles(this, QStringLiteral("Open Target file(s)")));
}

void MainWindow::openDir() {
  addChosenFiles(fileIOGUI.openDir(this, QStringLiteral("Open Target Directory")));
}

void MainWindow::addChosenFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  listWidgetDragDropUserFiles->addFiles(paths);
  radioButtonUserFiles->setChecked(true);
  toggleUserData();
  clearOutput();
}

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

void MainWindow::show_scrolled_warning(const QString& message, const QString& scrollmessage) {
  MessageBoxScroll(this, QStringLiteral("Warning"), message, scrollmessage);
}
