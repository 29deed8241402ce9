/*
 * Keeps the language combo box in step with the model store and turns its choice into a loaded
 * pipeline. Each change the watcher reports restarts a single-shot timer, so a burst of changes
 * leads to one followFolderChange. That call recreates the folders, watches them again, refills
 * the list and warns when the chosen model is gone. load() unpacks a package on first use through
 * prepareFolder, then probes each unpacked folder once to learn which unused components it lists,
 * caches them, and loads with those disabled. A failure ends in one warning and a null pipeline.
 */
#include "window/ModelChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>

#include "models/ModelPackage.h"
#include "widgets/Dialogs.h"

namespace {

// Converts component names into the std::string list that the pipeline loader takes.
std::vector<std::string> toStd(const QStringList& names) {
  std::vector<std::string> out;
  for (const QString& name : names) out.push_back(name.toStdString());
  return out;
}

}  // namespace

namespace {

// Delay after the last folder change before the list is read again.
constexpr int kSettleMs = 300;

}  // namespace

ModelChooser::ModelChooser(QComboBox* list, const ModelStore& store, QWidget* dialogParent)
    : QObject(list), list_(list), store_(store), dialogParent_(dialogParent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &ModelChooser::followFolderChange);
}

void ModelChooser::setFollowingFolders(bool on) {
  // The pending refresh is stopped and the old watcher deleted first, so turning following on
  // twice never leaves two watchers.
  settle_.stop();
  delete watcher_;
  watcher_ = nullptr;
  if (!on) return;
  watcher_ = new QFileSystemWatcher(this);
  // A missing folder is not watched here; followFolderChange adds it once it exists.
  for (const QString& folder : {store_.packageFolder(), store_.buildFolder()})
    if (QFileInfo(folder).isDir()) watcher_->addPath(folder);
  // The cast selects QTimer's argument-free start() overload. Each change restarts the interval,
  // so only the last change in a burst fires.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, &settle_,
          static_cast<void (QTimer::*)()>(&QTimer::start));
}

void ModelChooser::followFolderChange() {
  // A model folder removed by hand is made again (unpacking and downloads need it) and
  // watched afresh.
  store_.createFolders();
  if (watcher_)
    for (const QString& folder : {store_.packageFolder(), store_.buildFolder()})
      if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir())
        watcher_->addPath(folder);
  // Key and text are taken before the refill, since a removed entry's text cannot be read
  // afterwards.
  const std::optional<QString> kept = selectedKey();
  const QString keptText = selectedText();
  refillKeepingChoice();
  // No warning when nothing was selected or the key is still listed. For example, removing one of
  // two models while the other is chosen stays silent.
  if (!kept || list_->findData(*kept) >= 0) return;
  dialogs::warning(
      dialogParent_, QStringLiteral("Warning"),
      QStringLiteral("The model %1 is no longer installed: its files were removed "
                     "from the model folders. %2")
          .arg(keptText, list_->count() == 0
                             ? QStringLiteral("No language model is installed now.")
                             : QStringLiteral("%1 is chosen now.").arg(selectedText())));
}

std::optional<QStringList> ModelChooser::disabledComponents(const QString& folder) const {
  // No value means this folder was never probed, which differs from an empty list.
  const auto it = disabledComponents_.constFind(folder);
  if (it == disabledComponents_.cend()) return std::nullopt;
  return *it;
}

void ModelChooser::refill() {
  list_->clear();
  std::vector<ModelEntry> entries;
  for (const auto& item : store_.installed()) entries.push_back(item.first);
  // QString compares by UTF-16 code units, not by locale.
  std::sort(entries.begin(), entries.end());
  for (const ModelEntry& entry : entries) {
    list_->addItem(QStringLiteral("%1 (%2)").arg(entry.language_name, entry.model_key),
                   entry.model_key);
    // Each match moves the current index, so among several entries with the default name the last
    // in sort order wins. With no match, the combo box keeps its first entry.
    if (entry.model_name == defaultModelName_) list_->setCurrentIndex(list_->count() - 1);
  }
}

void ModelChooser::refillKeepingChoice() {
  const std::optional<QString> kept = selectedKey();
  refill();
  // When the kept key is gone, select returns false and the default chosen by refill stays
  // current.
  if (kept) select(*kept);
}

bool ModelChooser::select(const QString& key) {
  const int index = list_->findData(key);
  if (index < 0) return false;
  list_->setCurrentIndex(index);
  return true;
}

std::optional<QString> ModelChooser::selectedKey() const {
  // An empty list gives no key rather than an empty string.
  if (list_->count() == 0) return std::nullopt;
  return list_->currentData().toString();
}

QString ModelChooser::selectedText() const { return list_->currentText(); }

ModelStore::Folder ModelChooser::prepareFolder(const QString& key) {
  // The callback runs only when the store needs to unpack. The user is told before the wait
  // starts.
  return store_.unpackedFolder(key, [this, &key](const QString& packagePath) {
    dialogs::information(
        dialogParent_, QStringLiteral("Information"),
        QStringLiteral("The model will be unzipped ready for use. This happens the "
                       "first time a new model is used."));
    return unpack(packagePath, key);
  });
}

QString ModelChooser::unpack(const QString& packagePath, const QString& key) {
  // The wait cursor covers only the unpacking itself.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString error = store_.unpack(packagePath, key);
  QApplication::restoreOverrideCursor();
  return error;
}

NlpPipeline ModelChooser::load(const std::optional<QString>& key) {
  // Without a key nothing is prepared: the empty Folder carries neither a path nor a reason.
  const ModelStore::Folder folder = key ? prepareFolder(*key) : ModelStore::Folder{};
  QString reason = folder.reason;
  bool removed = false;
  if (!key) {
    reason = QStringLiteral(
        "No language model is installed. Install one with File > Language "
        "Model Manager...");
  } else if (!folder.path && reason.isEmpty()) {
    // Removed since the list was read.
    removed = true;
    // No path together with no reason means the files disappeared; an unpacking failure would have
    // given a reason.
    reason = QStringLiteral(
                 "The model %1 is no longer installed: its files were removed from "
                 "%2 and %3. The language list has been read again.")
                 .arg(*key, QDir::toNativeSeparators(store_.packageFolder()),
                      QDir::toNativeSeparators(store_.buildFolder()));
  } else if (folder.path) {
    try {
      const std::string path = folder.path->toStdString();
      // Probe results are cached per folder path, so the probe load happens at most once per
      // folder in the chooser's life.
      if (!disabledComponents_.contains(*folder.path)) {
        // Probing with every unused component off: a model may list components this engine
        // does not have, and those load only when disabled.
        const auto& unused = model_package::unusedComponents();
        const NlpPipeline probe = parlune::Pipeline::load(path, unused);
        QStringList disabled;
        // Only names that the model lists and that are also in the unused set are kept. For
        // example, if a model lists three components and one is in the unused set, later loads
        // disable just that one.
        for (const std::string& name : probe->component_names())
          if (std::find(unused.begin(), unused.end(), name) != unused.end())
            disabled << QString::fromStdString(name);
        disabledComponents_.insert(*folder.path, disabled);
      }
      // This second, real load gives the caller a fresh pipeline; the probe pipeline is discarded.
      return parlune::Pipeline::load(path, toStd(disabledComponents_.value(*folder.path)));
    } catch (const std::exception& e) {
      // Errors from either load become the warning's reason. If the probe itself threw, nothing
      // was cached and the next load probes again.
      reason = QString::fromStdString(e.what());
    }
  }
  QString text = QStringLiteral("The model could not be loaded.");
  // The reason is appended after a blank line only when there is one.
  if (!reason.isEmpty()) text += QStringLiteral("\n\n") + reason;
  dialogs::warning(dialogParent_, QStringLiteral("Warning"), text);
  // The list is refilled after the warning, so it shows the removal once the user has read why.
  if (removed) refillKeepingChoice();
  return nullptr;
}
