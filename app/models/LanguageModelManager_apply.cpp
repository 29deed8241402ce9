// OK of the model manager: the deletion pass, then the downloads one after another, and
// installing a package file the user chose.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <optional>

#include "helpers/FileWrite.h"
#include "models/LanguageModelManager.h"
#include "models/ModelDownloader.h"
#include "models/ModelPackageCheck.h"
#include "models/ModelRelease.h"
#include "models/ReleaseChecksums.h"
#include "widgets/Dialogs.h"
#include "widgets/MessageBoxScroll.h"

// For the tree, OK, install-from-file and both expand/collapse radio buttons, the enabled state is
// the opposite of `applying`, while Cancel is enabled only during an apply. The flag and the
// widgets change together, so the slots that test `applying` and the enabled widgets always agree.
void LanguageModelManager::setApplying(bool on) {
  applying = on;
  for (QWidget* widget :
       {static_cast<QWidget*>(treeWidget),
        static_cast<QWidget*>(buttonBox->button(QDialogButtonBox::Ok)),
        static_cast<QWidget*>(pushButtonInstallFromFile),
        static_cast<QWidget*>(radioButtonCollapseAll), static_cast<QWidget*>(radioButtonExpandAll)})
    widget->setEnabled(!on);
  pushButtonCancel->setEnabled(on);
}

// Captures the current applyRun. The queued lambda runs the step only while an apply is still
// going and no later OK or cancelDownloads has bumped the counter, so a step left over from a
// cancelled run never acts on the next one.
void LanguageModelManager::soon(const std::function<void()>& step) {
  const quint64 run = applyRun;
  QMetaObject::invokeMethod(
      this,
      [this, run, step] {
        if (applying && run == applyRun) step();
      },
      Qt::QueuedConnection);
}

// A second OK during an apply is ignored. Otherwise the order is: bump the run counter, lock the
// UI, reset the per-OK state, delete unticked models, read the catalogue again, and queue every
// ticked key that is not installed, in sorted order. Example: ticked {c, a, b} with b installed
// gives the queue a, c.
void LanguageModelManager::on_accept() {
  if (applying) return;
  ++applyRun;
  setApplying(true);
  failures.clear();
  checksums_.reset();  // read again for each OK
  cancelled.clear();
  store.removeStalePartials();
  deletionPass();
  // Read again after the deletion pass, so the queue is built from what is actually left on disk.
  available_models = store.installed();
  QStringList keys = language_model_library.values();
  std::sort(keys.begin(), keys.end());
  downloadQueue.clear();
  for (const QString& key : keys)
    if (!available_models.containsKey(key)) downloadQueue.push_back(key);
  downloadNext();
}

// Every form of an unticked model goes: after its package file, the catalogue read again
// shows its unpacked folder, which is removed in the same pass.
void LanguageModelManager::deletionPass() {
  // `tried` holds every path attempted, so a path whose removal failed is not attempted again. The
  // loop ends after a sweep that attempts nothing new. Example: an unticked key with package P.
  // The first sweep removes P, and the new catalogue shows its unpacked folder F. The second sweep
  // removes F, and the third attempts nothing and breaks. System entries and ticked keys are
  // always skipped.
  QSet<QString> tried;
  for (;;) {
    bool removedAny = false;
    for (const auto& [entry, key] : available_models) {
      if (entry.system || language_model_library.contains(key) || tried.contains(entry.path))
        continue;
      tried.insert(entry.path);
      removedAny = true;
      const QString error = store.remove(entry.path);
      // A failed removal is recorded, and the sweep goes on with the other entries; the loop after
      // the sweep puts the key back in the delete list.
      if (!error.isEmpty()) {
        reportFailure(key, QStringLiteral("The model %1 could not be deleted. %2").arg(key, error));
        continue;
      }
      items_to_remove.removeAll(key);
      plainTextEditDelete->setPlainText(items_to_remove.join(QLatin1Char(';')));
    }
    if (!removedAny) break;
    available_models = store.installed();
  }
  // A key whose deletion failed stays listed.
  for (const auto& failure : failures)
    if (!items_to_remove.contains(failure.first)) items_to_remove << failure.first;
  plainTextEditDelete->setPlainText(items_to_remove.join(QLatin1Char(';')));
}

// The size is looked up by package file name, 0 when unknown; free space is negative when unknown.
// The result is empty when either value is unknown or the space suffices. Example: 500 MB needed
// with 200 MB free gives the message, while 600 MB free gives an empty text. `key` must be a text
// that ModelKey::parse accepts.
QString LanguageModelManager::spaceProblem(const QString& key) const {
  const qint64 size = model_sizes.value(ModelKey::parse(key)->packageFileName(), 0);
  const qint64 free = freeSpace(store.packageFolder());
  if (size <= 0 || free < 0 || free >= size) return QString();
  return QStringLiteral("Not enough free space: it needs %1, %2 free on %3.")
      .arg(file_write::megabytes(size), file_write::megabytes(free),
           QDir::toNativeSeparators(store.packageFolder()));
}

void LanguageModelManager::download_model(const QString& key) {
  progressBar->setValue(0);
  // Set before any early return, so cancelDownloads can list this key as cancelled even while only
  // the checksum list is being fetched.
  downloading = key;
  const QString noSpace = spaceProblem(key);
  if (!noSpace.isEmpty()) {
    // Reported from the event loop, as the downloader reports its failures.
    return soon([this, key, noSpace] { downloadFinished(key, noSpace); });
  }
  // When no checksum list has been read for this OK, only the fetch of that list is started here.
  if (!checksums_) return checksumFetcher_->start(release_checksums::address());
  startDownload(key);
}

// When the list exists on the server, the package must be named in it; a missing entry fails the
// key instead of downloading it unchecked. When the list is absent, `expected` stays empty and the
// downloader skips the hash comparison. checksums_ must hold a value.
void LanguageModelManager::startDownload(const QString& key) {
  const ModelKey modelKey = *ModelKey::parse(key);
  QByteArray expected;
  if (checksums_->present) {
    expected = checksums_->sums.value(release_checksums::listedPath(modelKey));
    if (expected.isEmpty()) {
      const QString error =
          QStringLiteral("The release's checksum list %1 does not name %2, so it was not "
                         "downloaded.")
              .arg(release_checksums::address().toDisplayString(),
                   release_checksums::listedPath(modelKey));
      QMetaObject::invokeMethod(
          this, [this, key, error] { downloadFinished(key, error); }, Qt::QueuedConnection);
      return;
    }
  }
  labelDownloadStatus->setText(QStringLiteral("Downloading...") + modelKey.packageFileName());
  downloader_->start(modelKey, model_release::download_address(modelKey), store, expected);
}

// Takes one key at a time. An empty queue ends the OK through finishApply, so the chain
// download_model, downloadFinished, soon, downloadNext runs until the queue drains or a cancel
// bumps applyRun.
void LanguageModelManager::downloadNext() {
  if (downloadQueue.empty()) return finishApply();
  const QString key = downloadQueue.front();
  downloadQueue.pop_front();
  download_model(key);
}

// A success removes the key from the download list. A failure records it and lists it once, so the
// list shows what still needs downloading.
void LanguageModelManager::downloadFinished(const QString& key, const QString& error) {
  downloading.clear();
  if (error.isEmpty()) {
    progressBar->setValue(100);
    items_to_add.removeAll(key);
  } else {
    progressBar->setValue(0);
    reportFailure(
        key, QStringLiteral("The model %1 could not be downloaded from %2. %3")
                 .arg(key, model_release::download_address(*ModelKey::parse(key)).toDisplayString(),
                      error));
    if (!items_to_add.contains(key)) items_to_add << key;
  }
  plainTextEditDownload->setPlainText(items_to_add.join(QLatin1Char(';')));
  // The next download starts from the event loop, not inside the finished reply's signal.
  soon([this] { downloadNext(); });
}

// The counter is bumped first so that queued steps are dropped. Then the fetcher and downloader
// stop (the downloader's cancel emits no finished), and the running key is listed before the
// waiting ones. Example: with B running and C, D waiting, cancelled is B, C, D.
void LanguageModelManager::cancelDownloads() {
  if (!applying) return;
  ++applyRun;  // steps of this OK still waiting in the event loop are dropped
  checksumFetcher_->cancel();
  downloader_->cancel();
  if (!downloading.isEmpty()) cancelled << downloading;
  cancelled.append(QStringList(downloadQueue.begin(), downloadQueue.end()));
  downloadQueue.clear();
  downloading.clear();
  progressBar->setValue(0);
  finishApply();
}

void LanguageModelManager::reportFailure(const QString& key, const QString& text) {
  failures.append({key, text});
  labelDownloadStatus->setText(text);
}

// The catalogue is read again and the UI unlocked before any message appears. For the status,
// cancellations win, with earlier failures appended. Failures alone give "needs updating", and
// neither gives "up to date". One failure shows a plain warning. Several go to
// divertScrollingWarning, with MessageBoxScroll used when that returns false.
void LanguageModelManager::finishApply() {
  available_models = store.installed();
  markSystemModels();
  setApplying(false);
  QStringList failedKeys;
  for (const auto& failure : failures) failedKeys << failure.first;
  if (!cancelled.isEmpty()) {
    QString text = (cancelled.size() == 1
                        ? QStringLiteral("Download cancelled: %1. Nothing of it was kept.")
                        : QStringLiteral("Downloads cancelled: %1. Nothing of them was kept."))
                       .arg(cancelled.join(QStringLiteral(", ")));
    if (!failedKeys.isEmpty())
      text += QStringLiteral(" Failed before: %1.").arg(failedKeys.join(QStringLiteral(", ")));
    labelDownloadStatus->setText(text);
  } else if (failures.isEmpty()) {
    labelDownloadStatus->setText(QStringLiteral("Library is up to date."));
  }
  if (!failures.isEmpty()) {
    QStringList texts;
    for (const auto& failure : failures) texts << failure.second;
    if (cancelled.isEmpty())
      labelDownloadStatus->setText(QStringLiteral("Library needs updating: %1 failed.")
                                       .arg(failedKeys.join(QStringLiteral(", "))));
    // If the object was deleted while a warning was shown, the QPointer is null and the method
    // returns without emitting signalFinished.
    QPointer<LanguageModelManager> alive(this);
    if (texts.size() == 1) {
      dialogs::warning(this, QStringLiteral("Warning"), texts.first());
    } else if (!dialogs::divertScrollingWarning(
                   QStringLiteral("Warning"),
                   QStringLiteral("%1 changes of the model library failed.\n\n%2")
                       .arg(texts.size())
                       .arg(texts.join(QStringLiteral("\n\n"))))) {
      MessageBoxScroll(this, QStringLiteral("Warning"),
                       QStringLiteral("%1 changes of the model library failed.").arg(texts.size()),
                       texts.join(QStringLiteral("\n\n")));
    }
    if (!alive) return;
  }
  emit signalFinished();
}

// Each chosen file is checked in turn. Its name must parse as a package file name whose key fits
// the engine version, check_model_package must accept its contents, and then store.install places
// it. Any error becomes one problem line, and the loop goes on with the next file.
void LanguageModelManager::install_from_file() {
  if (applying) return;
  const QStringList paths = fileDialogs.getOpenFileNames(
      this, QStringLiteral("Install model package(s)"), QDir::homePath(),
      QStringLiteral("Model packages (*.whl);;All Files (*)"));
  QStringList problems, installedKeys;
  std::vector<ModelKey> installed;
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    const std::optional<ModelKey> key = ModelKey::fromPackageFileName(name);
    QString error;
    // The expected name is built from a placeholder model name and the release's model version.
    if (!key || !fits_engine_version(key->text(), engine_version)) {
      error =
          QStringLiteral(
              "Its name does not name a model of this engine version (%1): "
              "\"%2\" is expected.")
              .arg(engine_version,
                   ModelKey(QStringLiteral("<model name>"), get_model_version()).packageFileName());
    } else if ((error = check_model_package(path, key->text())).isEmpty()) {
      error = store.install(path, *key);
    }
    if (error.isEmpty()) {
      installed.push_back(*key);
      installedKeys << key->text();
    } else {
      problems
          << QStringLiteral("%1 was not installed. %2").arg(QDir::toNativeSeparators(path), error);
    }
  }
  // A cancelled file dialog returns here, before the catalogue, the ticks or the status are
  // touched.
  if (paths.isEmpty()) return;
  available_models = store.installed();
  markSystemModels();
  // Tick the models now installed, as the tree does for installed models when it opens.
  for (QTreeWidgetItemIterator it(treeWidget); *it; ++it)
    for (const ModelKey& key : installed)
      if ((*it)->parent() && (*it)->text(0) == key.modelName())
        (*it)->setCheckState(0, Qt::Checked);
  refreshLists();
  // The status shows the last problem while the warning lists all of them, so a partial success
  // still warns and does not name the installed keys.
  if (!problems.isEmpty()) {
    labelDownloadStatus->setText(problems.last());
    dialogs::warning(this, QStringLiteral("Warning"), problems.join(QStringLiteral("\n\n")));
  } else {
    labelDownloadStatus->setText(
        QStringLiteral("Installed %1.").arg(installedKeys.join(QStringLiteral(", "))));
  }
}
