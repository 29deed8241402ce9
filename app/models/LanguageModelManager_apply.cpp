// OK of the model manager: the deletion pass, then the downloads one after another, and
// installing a package file the user chose.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <optional>

#include "models/LanguageModelManager.h"
#include "models/ModelDeletion.h"
#include "models/ModelDownloader.h"
#include "models/ModelPackageCheck.h"
#include "models/ModelRelease.h"
#include "models/PackageFolder.h"
#include "widgets/Dialogs.h"
#include "widgets/MessageBoxScroll.h"

QStringList LanguageModelManager::modelFolders() const {
  return {language_models_whl_path, language_models_build_path};
}

void LanguageModelManager::setApplying(bool on) {
  applying = on;
  for (QWidget* widget :
       {static_cast<QWidget*>(treeWidget), static_cast<QWidget*>(buttonBox),
        static_cast<QWidget*>(radioButtonCollapseAll), static_cast<QWidget*>(radioButtonExpandAll)})
    widget->setEnabled(!on);
}

void LanguageModelManager::on_accept() {
  if (applying) return;
  setApplying(true);
  failures.clear();
  deletionPass();
  available_models =
      get_installed_language_models(language_models_whl_path, language_models_build_path);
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
  QSet<QString> tried;
  for (;;) {
    bool removedAny = false;
    for (const auto& [entry, key] : available_models) {
      if (language_model_library.contains(key) || tried.contains(entry.path)) continue;
      tried.insert(entry.path);
      removedAny = true;
      const QString error = remove_model_path(entry.path, modelFolders());
      if (!error.isEmpty()) {
        reportFailure(key, QStringLiteral("The model %1 could not be deleted. %2").arg(key, error));
        continue;
      }
      items_to_remove.removeAll(key);
      plainTextEditDelete->setPlainText(items_to_remove.join(QLatin1Char(';')));
    }
    if (!removedAny) break;
    available_models =
        get_installed_language_models(language_models_whl_path, language_models_build_path);
  }
  // A key whose deletion failed stays listed.
  for (const auto& failure : failures)
    if (!items_to_remove.contains(failure.first)) items_to_remove << failure.first;
  plainTextEditDelete->setPlainText(items_to_remove.join(QLatin1Char(';')));
}

void LanguageModelManager::download_model(const QString& key) {
  progressBar->setValue(0);
  downloading = key;
  downloader_->start(key, model_release::download_address(key), language_models_whl_path);
}

void LanguageModelManager::downloadNext() {
  if (downloadQueue.empty()) return finishApply();
  const QString key = downloadQueue.front();
  downloadQueue.pop_front();
  download_model(key);
}

void LanguageModelManager::downloadFinished(const QString& key, const QString& error) {
  downloading.clear();
  if (error.isEmpty()) {
    progressBar->setValue(100);
    items_to_add.removeAll(key);
  } else {
    progressBar->setValue(0);
    reportFailure(key,
                  QStringLiteral("The model %1 could not be downloaded from %2. %3")
                      .arg(key, model_release::download_address(key).toDisplayString(), error));
    if (!items_to_add.contains(key)) items_to_add << key;
  }
  plainTextEditDownload->setPlainText(items_to_add.join(QLatin1Char(';')));
  // The next download starts from the event loop, not inside the finished reply's signal.
  QMetaObject::invokeMethod(this, &LanguageModelManager::downloadNext, Qt::QueuedConnection);
}

void LanguageModelManager::reportFailure(const QString& key, const QString& text) {
  failures.append({key, text});
  labelDownloadStatus->setText(text);
}

void LanguageModelManager::finishApply() {
  available_models =
      get_installed_language_models(language_models_whl_path, language_models_build_path);
  setApplying(false);
  if (failures.isEmpty()) {
    labelDownloadStatus->setText(QStringLiteral("Library is up to date."));
  } else {
    QStringList keys, texts;
    for (const auto& failure : failures) {
      keys << failure.first;
      texts << failure.second;
    }
    labelDownloadStatus->setText(
        QStringLiteral("Library needs updating: %1 failed.").arg(keys.join(QStringLiteral(", "))));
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

void LanguageModelManager::install_from_file() {
  if (applying) return;
  const QStringList paths = fileDialogs.getOpenFileNames(
      this, QStringLiteral("Install model package(s)"), QDir::homePath(),
      QStringLiteral("Model packages (*.whl);;All Files (*)"));
  QStringList problems, installed;
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    const std::optional<QString> key =
        name.endsWith(QLatin1String(".whl")) ? model_key_of(name.chopped(4)) : std::nullopt;
    QString error;
    if (!key || !fits_engine_version(*key, engine_version)) {
      error = QStringLiteral(
                  "Its name does not name a model of this engine version (%1): "
                  "\"<model name>-%2-py3-none-any.whl\" is expected.")
                  .arg(engine_version, get_model_version());
    } else if ((error = check_model_package(path, *key)).isEmpty()) {
      error = copy_package_into(path, language_models_whl_path, *key);
    }
    if (error.isEmpty())
      installed << *key;
    else
      problems
          << QStringLiteral("%1 was not installed. %2").arg(QDir::toNativeSeparators(path), error);
  }
  if (paths.isEmpty()) return;
  available_models =
      get_installed_language_models(language_models_whl_path, language_models_build_path);
  // Tick the models now installed, as the tree does for installed models when it opens.
  for (QTreeWidgetItemIterator it(treeWidget); *it; ++it)
    for (const QString& key : installed)
      if ((*it)->parent() && (*it)->text(0) == key.section(QLatin1Char('-'), 0, 0))
        (*it)->setCheckState(0, Qt::Checked);
  refreshLists();
  if (!problems.isEmpty()) {
    labelDownloadStatus->setText(problems.last());
    dialogs::warning(this, QStringLiteral("Warning"), problems.join(QStringLiteral("\n\n")));
  } else {
    labelDownloadStatus->setText(
        QStringLiteral("Installed %1.").arg(installed.join(QStringLiteral(", "))));
  }
}
