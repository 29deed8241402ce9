// The file list of file mode: its count, closing entries, and adding files from the Open
// File(s) and Open Dir dialogs.
#pragma once

#include <QObject>
#include <QStringList>

#include "helpers/FileIOGUI.h"

class ListWidgetDragDrop;
class QLabel;
class QWidget;

class FileListController : public QObject {
  Q_OBJECT
 public:
  // Drives `list` and its `count` label for files with `extensions`; dialogs open over
  // `dialogParent`.
  FileListController(ListWidgetDragDrop* list, QLabel* count, const QStringList& extensions,
                     QWidget* dialogParent);

  // The file and folder dialogs; tests answer them.
  FileIOGUI& fileDialogs() { return fileIOGUI_; }
  // The listed paths in list order.
  QStringList files() const;

 public slots:
  void updateCount();
  // Removes the selected entries, or all of them.
  void closeSelected();
  void closeAll();
  // Asks for files, or for a folder to scan, and adds what was chosen.
  void openFiles();
  void openDir();

 signals:
  // Files chosen in a dialog were added to the list.
  void filesAdded();
  // Entries were removed from the list through a command.
  void filesClosed();

 private:
  void add(const QStringList& paths);

  ListWidgetDragDrop* list_;
  QLabel* count_;
  QWidget* dialogParent_;
  FileIOGUI fileIOGUI_;
};
