/*
 * Drives the file list of file mode. Paths chosen in the dialogs go into the list, close commands
 * remove entries, and the count label is rewritten from the list's size. Because the controller is
 * parented to the list, it is deleted along with it.
 */
#include "window/FileListController.h"

#include <QLabel>

#include "widgets/ListWidgetDragDrop.h"

FileListController::FileListController(ListWidgetDragDrop* list, QLabel* count,
                                       const QStringList& extensions, QWidget* dialogParent)
    : QObject(list),
      list_(list),
      count_(count),
      dialogParent_(dialogParent),
      fileIOGUI_(extensions) {
  // The list and the dialogs get the same extensions, so dialog picks and drops are filtered
  // alike.
  list_->setValidExtensions(extensions);
  connect(list_, &ListWidgetDragDrop::signalFileListChanged, this,
          &FileListController::updateCount);
}

QStringList FileListController::files() const { return list_->getFileNames(); }

void FileListController::updateCount() { count_->setText(QString::number(list_->getFileCount())); }

void FileListController::closeSelected() {
  list_->removeFiles();
  // The count is refreshed here directly, so the label is right whether or not removal emits the
  // list's change signal.
  updateCount();
  emit filesClosed();
}

void FileListController::closeAll() {
  list_->removeAllFiles();
  updateCount();
  emit filesClosed();
}

void FileListController::openFiles() {
  add(fileIOGUI_.openFiles(dialogParent_, QStringLiteral("Open Target file(s)")));
}

void FileListController::openDir() {
  add(fileIOGUI_.openDir(dialogParent_, QStringLiteral("Open Target Directory")));
}

void FileListController::add(const QStringList& paths) {
  // A cancelled dialog gives no paths: nothing is added, and filesAdded is not emitted.
  if (paths.isEmpty()) return;
  list_->addFiles(paths);
  emit filesAdded();
}
