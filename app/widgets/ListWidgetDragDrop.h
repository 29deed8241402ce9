// The file list of file mode: full paths of the files to tag, shown by file name, in
// natural order, filled by the file dialogs and by dropping files onto it.
#pragma once

#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QStringList>

class QAction;

class ListWidgetDragDrop : public QListWidget {
  Q_OBJECT
 public:
  explicit ListWidgetDragDrop(QWidget* parent = nullptr,
                              const QStringList& validExtensions = {QStringLiteral(".txt")});

  // Accepts the given extensions in any case (listed with their upper-case forms); entries
  // already listed stay.
  void setValidExtensions(const QStringList& extensions);
  QStringList validExtensions() const { return validExtensions_; }

  // Adds the paths with a valid extension (compared without case), drops duplicates and
  // sorts into natural order.
  void addFiles(const QStringList& paths);
  // Removes the selected rows, or every entry when no row is selected.
  void removeFiles();
  void removeAllFiles();

  QStringList getFileNames() const { return fileNames; }
  int getFileCount() const { return fileNames.size(); }
  // Entries of the selected rows, in the selection model's order.
  QStringList getSelectedItems() const;
  // Puts the selected entries' full paths on the clipboard, one per line.
  void copyItems();
  QStringList naturalSort(const QStringList& items) const;

  // The context menu of the last request (null before the first).
  QMenu* contextMenu() const { return contextMenu_; }

 public slots:
  void listItemRightClicked(const QPoint& position);

 signals:
  void signalFileListChanged();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void rebuildRows();
  // After rows were dragged into a new order, the entries follow their rows.
  void takeOrderFromRows();

  QStringList fileNames;
  QStringList validExtensions_;
  bool displayFullPath = false;
  QPointer<QMenu> contextMenu_;
  QPointer<QAction> contextAction_;
};
