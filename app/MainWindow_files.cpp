// The file list's count and removal.
#include "MainWindow.h"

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
