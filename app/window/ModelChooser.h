// The language list of the main window: filled from the model store and following changes
// to the model folders, it turns the key of the selected entry into a freshly loaded
// pipeline, unpacking a package on first use.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "jobs/JobParams.h"
#include "models/ModelStore.h"

class QComboBox;
class QFileSystemWatcher;
class QWidget;

class ModelChooser : public QObject {
  Q_OBJECT
 public:
  // Drives `list`; messages go to boxes over `dialogParent`.
  ModelChooser(QComboBox* list, const ModelStore& store, QWidget* dialogParent);

  const ModelStore& store() const { return store_; }
  // The model name whose entry the list preselects.
  QString defaultModelName() const { return defaultModelName_; }
  // Components disabled when loading the unpacked model folder `folder`, as worked out on
  // its first load in this window's life.
  std::optional<QStringList> disabledComponents(const QString& folder) const;

  // Rebuilds the list from the installed models, sorted by language name, model name and key;
  // the entry of the default model is current again.
  void refill();
  // Rebuilds the list like refill(), but the model that was current stays current when it is
  // still installed; otherwise the default model's entry is.
  void refillKeepingChoice();
  // Makes the entry of `key` current; false when the list has none.
  bool select(const QString& key);
  // While on, a change in either model folder (made by another program, or by hand) rebuilds
  // the list shortly after, keeping the chosen model; when that model is gone, a message
  // says so and which model is chosen instead.
  void setFollowingFolders(bool on);
  // Rebuilds the list after a change in the model folders (as the watcher does).
  void followFolderChange();
  // The model key of the current entry; no value when the list is empty.
  std::optional<QString> selectedKey() const;
  // The text of the current entry ("English (en_core_web_sm-1.1.0)").
  QString selectedText() const;

  // The unpacked model folder of `key`, unpacking its package file first (after telling the
  // user) when needed.
  ModelStore::Folder prepareFolder(const QString& key);
  // Unpacks `packagePath` into the build folder under the wait cursor; an empty text or why not.
  QString unpack(const QString& packagePath, const QString& key);
  // A freshly loaded pipeline for `key`, or null after a warning to the user.
  NlpPipeline load(const std::optional<QString>& key);
  NlpPipeline loadSelected() { return load(selectedKey()); }

 private:
  QComboBox* list_;
  ModelStore store_;
  QWidget* dialogParent_;
  QString defaultModelName_ = QStringLiteral("en_core_web_sm");
  QMap<QString, QStringList> disabledComponents_;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer settle_;  // a burst of changes (a folder tree removed) is read once
};
