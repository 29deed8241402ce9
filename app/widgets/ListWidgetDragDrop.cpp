#include "widgets/ListWidgetDragDrop.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "helpers/FileIO.h"
#include "helpers/NaturalSort.h"

namespace {
constexpr int kPathRole = Qt::UserRole;
}

ListWidgetDragDrop::ListWidgetDragDrop(QWidget* parent, const QStringList& validExtensions)
    : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          &ListWidgetDragDrop::listItemRightClicked);
  // Rows dragged into a new order take their entries with them.
  connect(model(), &QAbstractItemModel::rowsMoved, this, &ListWidgetDragDrop::takeOrderFromRows);
  setValidExtensions(validExtensions);
}

void ListWidgetDragDrop::setValidExtensions(const QStringList& extensions) {
  QStringList all;
  for (const QString& extension : extensions) all << extension << extension.toUpper();
  all.removeDuplicates();
  std::sort(all.begin(), all.end());
  validExtensions_ = all;
}

QStringList ListWidgetDragDrop::naturalSort(const QStringList& items) const {
  return naturalSorted(items);
}

void ListWidgetDragDrop::addFiles(const QStringList& paths) {
  for (const QString& path : paths)
    if (FileIO::hasExtension(path, validExtensions_)) fileNames << path;
  fileNames.removeDuplicates();
  fileNames = naturalSort(fileNames);
  rebuildRows();
  emit signalFileListChanged();
}

void ListWidgetDragDrop::rebuildRows() {
  clear();
  for (const QString& path : fileNames) {
    auto* item = new QListWidgetItem(displayFullPath ? path : QFileInfo(path).fileName());
    item->setData(kPathRole, path);
    addItem(item);
  }
}

void ListWidgetDragDrop::takeOrderFromRows() {
  QStringList reordered;
  for (int row = 0; row < count(); ++row) reordered << item(row)->data(kPathRole).toString();
  fileNames = reordered;
}

void ListWidgetDragDrop::removeFiles() {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) {
    fileNames.clear();
    clear();
  } else {
    QList<int> rows;
    for (QListWidgetItem* item : selected) rows << row(item);
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows) {
      delete takeItem(r);
      fileNames.removeAt(r);
    }
  }
  emit signalFileListChanged();
}

void ListWidgetDragDrop::removeAllFiles() {
  fileNames.clear();
  clear();
  emit signalFileListChanged();
}

QStringList ListWidgetDragDrop::getSelectedItems() const {
  QStringList selected;
  for (const QModelIndex& index : selectedIndexes()) selected << fileNames.value(index.row());
  return selected;
}

void ListWidgetDragDrop::copyItems() {
  const QStringList selected = getSelectedItems();
  if (selected.isEmpty()) return;
  auto* mime = new QMimeData;
  mime->setText(selected.join(QLatin1Char('\n')));
  QApplication::clipboard()->setMimeData(mime);
}

void ListWidgetDragDrop::listItemRightClicked(const QPoint& position) {
  const QString label =
      selectedItems().size() > 1 ? QStringLiteral("Remove Items") : QStringLiteral("Remove Item");
  delete contextMenu_;  // its action goes with it
  contextMenu_ = new QMenu(this);
  contextAction_ = new QAction(label, contextMenu_);
  contextMenu_->addAction(contextAction_);
  connect(contextAction_, &QAction::triggered, this, &ListWidgetDragDrop::removeFiles);
  contextMenu_->move(mapToGlobal(QPoint(0, 0)) + position);
  contextMenu_->show();
}

bool ListWidgetDragDrop::event(QEvent* event) {
  // With the list focused, its Copy key copies paths rather than triggering the window's Copy.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    event->accept();
    return true;
  }
  return QListWidget::event(event);
}

void ListWidgetDragDrop::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copyItems();
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void ListWidgetDragDrop::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    return;
  }
  QListWidget::dragEnterEvent(event);
}

void ListWidgetDragDrop::dragMoveEvent(QDragMoveEvent* event) {
  // The base list refuses drags from outside in InternalMove mode; files stay welcome.
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    return;
  }
  QListWidget::dragMoveEvent(event);
}

void ListWidgetDragDrop::dropEvent(QDropEvent* event) {
  if (event->mimeData()->hasUrls()) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
    addFiles(paths);
    event->acceptProposedAction();
    return;
  }
  // Only the list's own rows may be moved; rows dragged in from elsewhere carry no path.
  if (event->source() != this) {
    event->ignore();
    return;
  }
  QListWidget::dropEvent(event);
}
