// The model manager dialog: the models the release offers for this engine, by language,
// ticked when installed. OK deletes the installed models that are not ticked and downloads
// the ticked ones that are not installed (LanguageModelManager_apply.cpp).
#pragma once

#include <QDialog>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStorageInfo>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "helpers/FileIOGUI.h"
#include "models/ModelStore.h"
#include "ui_download_manager.h"

class ChecksumListFetcher;
class ModelDownloader;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTreeWidgetItem;

class LanguageModelManager : public QDialog, public Ui_Dialog {
  Q_OBJECT
 public:
  // Builds and shows the dialog; `opener` is not made its parent.
  LanguageModelManager(const ModelStore& store, QWidget* opener);
  ~LanguageModelManager() override;

  QStringList get_release_models() const;
  QString get_language_name_from_code(const QString& code) const;
  QString get_model_version() const;
  void populate_tree();
  QStringList get_items_to_remove() const;
  QStringList get_items_to_add() const;
  // Starts downloading the package of `key`; downloadFinished follows.
  void download_model(const QString& key);

  // True while OK's deletions and downloads run; the dialog then takes no other input than
  // Cancel and Close.
  bool isApplying() const { return applying; }
  QPushButton* installFromFileButton() const { return pushButtonInstallFromFile; }
  QPushButton* cancelButton() const { return pushButtonCancel; }
  ModelDownloader* downloader() const { return downloader_; }
  ChecksumListFetcher* checksumFetcher() const { return checksumFetcher_; }
  // Says where the models installed for all users come from; hidden when there are none.
  QLabel* systemModelsNote() const { return labelSystemModels; }
  // The file dialog of "Install from file..."; tests answer it.
  FileDialogs fileDialogs = FileDialogs::system();
  // The bytes free for a new file in a folder, negative when unknown; tests answer it.
  std::function<qint64(const QString& folder)> freeSpace = [](const QString& folder) {
    return QStorageInfo(folder).bytesAvailable();
  };
  // Asked when the dialog is closed during downloads, with the text of the question: true
  // to cancel them and close, false to keep downloading. Tests answer it.
  std::function<bool(QWidget* parent, const QString& text)> confirmCancel = askToCancel;
  static bool askToCancel(QWidget* parent, const QString& text);
  // Why the package of `key` cannot be downloaded for lack of space in the package folder,
  // or an empty text (also when its size is not known).
  QString spaceProblem(const QString& key) const;

  // The installed models as last read, and the keys of the ticked models.
  const InstalledModelMap& installedModels() const { return available_models; }
  const QSet<QString>& library() const { return language_model_library; }

 signals:
  void signalFinished();

 public slots:
  void on_accept();
  void onItemClicked(QTreeWidgetItem* item, int column);
  void expand_collapse_tree();
  void install_from_file();
  // Stops the running download and drops those waiting after it; nothing of them is kept.
  void cancelDownloads();
  // Closing while OK works asks whether to cancel the downloads first.
  void reject() override;

 private:
  // A check state changed in any way (mouse, keyboard, a language item's check box).
  void onItemChanged(QTreeWidgetItem* item, int column);
  // Adds or removes the key of a model item according to its check state.
  void readModelItem(QTreeWidgetItem* item);
  // Recomputes both lists and shows them with the status.
  void refreshLists();
  // Ticks and locks the items of models installed for all users (and only in the system
  // folder); updates the note under the tree.
  void markSystemModels();
  // Starts the download of `key` once the release's checksum list is known.
  void startDownload(const QString& key);
  void deletionPass();
  void downloadNext();
  void downloadFinished(const QString& key, const QString& error);
  void finishApply();
  void reportFailure(const QString& key, const QString& text);
  void setApplying(bool on);
  // The question asked before closing during downloads.
  QString cancelQuestion() const;
  // Runs `step` from the event loop unless the current OK ends (or is cancelled) first.
  void soon(const std::function<void()>& step);

  const ModelStore store;
  QString compatibility_file_path, model_sizes_path;
  QMap<QString, qint64> model_sizes;
  QString engine_version;
  InstalledModelMap available_models;
  QSet<QString> language_model_library;
  QStringList items_to_remove, items_to_add;

  QPushButton* pushButtonInstallFromFile = nullptr;
  QLabel* labelSystemModels = nullptr;
  QPushButton* pushButtonCancel = nullptr;
  QNetworkAccessManager* network_ = nullptr;
  ModelDownloader* downloader_ = nullptr;
  ChecksumListFetcher* checksumFetcher_ = nullptr;
  // The release's checksum list as read for the current OK: absent on the server, or
  // package path -> SHA-256; no value before it was read.
  struct ReleaseSums {
    bool present = false;
    QMap<QString, QByteArray> sums;
  };
  std::optional<ReleaseSums> checksums_;
  bool populating = false;
  bool applying = false;
  std::deque<QString> downloadQueue;
  QString downloading;                      // the key being downloaded
  QList<QPair<QString, QString>> failures;  // key and cause, of the current OK
  QStringList cancelled;                    // keys whose download was cancelled, running first
  quint64 applyRun = 0;                     // counts OKs and cancellations
};
