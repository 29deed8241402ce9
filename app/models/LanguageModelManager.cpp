/*
 * Runs the dialog where the user ticks which language models should be installed. It reads the
 * release table and the model sizes, then lists offered and system-wide models in a tree grouped
 * by language, keeping language_model_library as the set of ticked model keys. Each tick change
 * recomputes the keys to remove (installed, not system, not ticked) and the keys to add (ticked,
 * not installed). A download starts only after ChecksumListFetcher has delivered the release's
 * checksums for the key in `downloading`, with downloadQueue holding the keys waiting behind it.
 * The populating flag makes itemChanged ignore check states that the code itself sets.
 */
#include "models/LanguageModelManager.h"

#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <algorithm>

#include "helpers/GetBaseNames.h"
#include "models/ModelDownloader.h"
#include "models/ModelRelease.h"
#include "models/ReleaseChecksums.h"
#include "parlune/nlp.h"

namespace {

// The item data of a model item installed for all users: its installed key.
constexpr int kSystemKeyRole = Qt::UserRole + 1;

// The installed models that come from the system folder alone: model name -> entry.
QMap<QString, ModelEntry> systemModels(const InstalledModelMap& installed) {
  QMap<QString, ModelEntry> models;
  for (const auto& item : installed)
    if (item.first.system) models.insert(item.first.model_name, item.first);
  return models;
}

}  // namespace

LanguageModelManager::LanguageModelManager(const ModelStore& store, QWidget* /*opener*/)
    : QDialog(nullptr), store(store) {
  setupUi(this);
  setWindowTitle(QStringLiteral("Language Model Manager"));

  const GetBaseNames baseNames;
  compatibility_file_path = baseNames.get_resource_path(QStringLiteral("compatibility.json"));
  model_sizes_path = baseNames.get_resource_path(QStringLiteral("model_sizes.json"));
  // model_sizes maps package file names to sizes, which populate_tree shows in MB.
  model_sizes = model_release::read_model_sizes(model_sizes_path);

  engine_version = QString::fromStdString(parlune::engine_version());
  // Leftover partial files are cleared before the list of installed models is read.
  store.removeStalePartials();
  available_models = store.installed();

  network_ = new QNetworkAccessManager(this);
  downloader_ = new ModelDownloader(network_, this);
  connect(downloader_, &ModelDownloader::progressChanged, this, [this](int value) {
    progressBar->setValue(value);
    // The status shows the package file of the key in `downloading`, so that key must parse while
    // a download reports progress.
    labelDownloadStatus->setText(QStringLiteral("Downloading...") +
                                 ModelKey::parse(downloading)->packageFileName());
  });
  connect(downloader_, &ModelDownloader::finished, this, &LanguageModelManager::downloadFinished);
  checksumFetcher_ = new ChecksumListFetcher(network_, this);
  connect(checksumFetcher_, &ChecksumListFetcher::finished, this,
          [this](bool present, const QMap<QString, QByteArray>& sums, const QString& error) {
            const QString key = downloading;  // downloadFinished clears it
            // A checksum list that cannot be read ends this key through downloadFinished with the
            // message, and no download starts.
            if (!error.isEmpty())
              return downloadFinished(
                  key, QStringLiteral("The release's checksum list %1 could not be read. %2")
                           .arg(release_checksums::address().toDisplayString(), error));
            // Keeps whether the list exists and its sums for the download, then starts the same
            // key that was waiting for them.
            checksums_ = ReleaseSums{present, sums};
            startDownload(key);
          });

  pushButtonInstallFromFile =
      buttonBox->addButton(QStringLiteral("Install from file..."), QDialogButtonBox::ActionRole);
  pushButtonInstallFromFile->setObjectName(QStringLiteral("pushButtonInstallFromFile"));
  pushButtonInstallFromFile->setToolTip(
      QStringLiteral("Install a model package file (.whl) that you downloaded yourself."));

  // Beside the progress bar, usable only while OK works.
  pushButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
  pushButtonCancel->setToolTip(
      QStringLiteral("Stop the running download and those waiting after it."));
  pushButtonCancel->setEnabled(false);
  horizontalLayout->insertWidget(1, pushButtonCancel);
  connect(pushButtonCancel, &QPushButton::clicked, this, &LanguageModelManager::cancelDownloads);

  connect(buttonBox, &QDialogButtonBox::accepted, this, &LanguageModelManager::on_accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &LanguageModelManager::reject);
  connect(pushButtonInstallFromFile, &QPushButton::clicked, this,
          &LanguageModelManager::install_from_file);
  connect(treeWidget, &QTreeWidget::itemClicked, this, &LanguageModelManager::onItemClicked);
  // itemChanged also fires for check states set in code; onItemChanged filters these with
  // `populating`.
  connect(treeWidget, &QTreeWidget::itemChanged, this, &LanguageModelManager::onItemChanged);
  connect(radioButtonCollapseAll, &QRadioButton::toggled, this,
          &LanguageModelManager::expand_collapse_tree);

  // A long failure text wraps instead of widening the dialog.
  labelDownloadStatus->setWordWrap(true);
  // The Ignored horizontal policy lets the label shrink below its text width, and a stretch of 1
  // hands it the row's spare room.
  labelDownloadStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  horizontalLayout_4->setStretch(1, 1);
  treeWidget->setColumnCount(2);
  treeWidget->setHeaderLabels(
      {QStringLiteral("Available languages"), QStringLiteral("Model Size")});
  labelDownloadStatus->setText(QStringLiteral("Library is up to date."));
  plainTextEditDelete->clear();
  plainTextEditDownload->clear();
  progressBar->setValue(0);
  labelSystemModels = new QLabel(this);
  labelSystemModels->setObjectName(QStringLiteral("labelSystemModels"));
  labelSystemModels->setWordWrap(true);
  verticalLayout->insertWidget(verticalLayout->indexOf(treeWidget) + 1, labelSystemModels);
  resize(800, 600);
  populate_tree();

  QHeaderView* header = treeWidget->header();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setStretchLastSection(false);
  // The name column takes the spare width while the size column fits its contents.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  setWindowFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Modal from the start: a dialog that is already visible when exec() runs would otherwise
  // not block the main window.
  setWindowModality(Qt::ApplicationModal);
  show();
}

LanguageModelManager::~LanguageModelManager() = default;

QStringList LanguageModelManager::get_release_models() const {
  return model_release::release_models(compatibility_file_path, engine_version);
}

QString LanguageModelManager::get_language_name_from_code(const QString& code) const {
  return ::get_language_name_from_code(code);
}

QString LanguageModelManager::get_model_version() const {
  return model_release::offered_version(engine_version);
}

void LanguageModelManager::populate_tree() {
  // Set so the itemChanged signals raised by setCheckState below are ignored.
  populating = true;
  QStringList names = get_release_models();
  // Models installed for all users are shown even when this table does not offer them.
  for (const QString& name : systemModels(available_models).keys())
    if (!names.contains(name)) names << name;
  // The grouping below opens a new language item whenever a name's language differs from the
  // previous one, so it relies on this order bringing each language's models together.
  std::sort(names.begin(), names.end());
  QSet<QString> installed;
  for (const auto& item : available_models) installed.insert(item.first.model_name);
  const QString version = get_model_version();

  QTreeWidgetItem* language = nullptr;
  QString languageName;
  for (const QString& name : names) {
    if (name == QLatin1String("en_vectors_web_lg") || name.endsWith(QLatin1String("_trf")))
      continue;
    const ModelKey key(name, version);
    const QString file = key.packageFileName();
    // The size is divided by 1048576: a file of 12,582,912 bytes shows "12 MB". A file missing
    // from the table shows an empty size cell.
    const QString sizeText = model_sizes.contains(file)
                                 ? QStringLiteral("%1 MB").arg(model_sizes.value(file) / 1048576)
                                 : QString();
    const QString thisLanguage = key.isMultiLanguage()
                                     ? QStringLiteral("Universal")
                                     : get_language_name_from_code(key.languageCode());
    // The empty check opens the first group, since no language item exists yet.
    if (languageName.isEmpty() || languageName != thisLanguage) {
      languageName = thisLanguage;
      language = new QTreeWidgetItem(treeWidget);
      language->setText(0, languageName);
      language->setFlags(language->flags() | Qt::ItemIsTristate | Qt::ItemIsUserCheckable);
    }
    auto* model = new QTreeWidgetItem(language);
    model->setText(0, name);
    model->setText(1, sizeText);
    model->setTextAlignment(1, Qt::AlignRight);
    model->setFlags(model->flags() | Qt::ItemIsUserCheckable);
    if (installed.contains(name)) {
      model->setCheckState(0, Qt::Checked);
      // Installed models start ticked, and their key, built with the offered version, enters the
      // library.
      language_model_library.insert(key.text());
    } else {
      model->setCheckState(0, Qt::Unchecked);
    }
  }
  populating = false;
  // Runs after the loop, so system models get their fixed tick, flags and tooltips over what the
  // loop set.
  markSystemModels();
}

void LanguageModelManager::markSystemModels() {
  const QMap<QString, ModelEntry> system = systemModels(available_models);
  // Saves and restores the flag, so populating keeps its state whether this is called from
  // populate_tree or elsewhere.
  const bool wasPopulating = populating;
  populating = true;
  for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
    QTreeWidgetItem* language = treeWidget->topLevelItem(i);
    for (int j = 0; j < language->childCount(); ++j) {
      QTreeWidgetItem* model = language->child(j);
      const auto entry = system.constFind(model->text(0));
      if (entry == system.cend()) continue;
      const QString where =
          QStringLiteral("Installed for all users from %1 (the parlune-models package); it is "
                         "removed with that package.")
              .arg(QDir::toNativeSeparators(entry->path));
      // The installed key is stored on the item, so readModelItem keeps that exact key instead of
      // rebuilding one from the offered version.
      model->setData(0, kSystemKeyRole, entry->model_key);
      model->setCheckState(0, Qt::Checked);
      // Clearing both flags greys the item out and stops the user from unticking it.
      model->setFlags(model->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
      model->setToolTip(0, where);
      model->setToolTip(1, where);
      // The key is installed, so it never appears among keys to add, and get_items_to_remove skips
      // system entries.
      language_model_library.insert(entry->model_key);
    }
  }
  populating = wasPopulating;
  // Shown only when some installed model comes from the system folder.
  labelSystemModels->setVisible(!system.isEmpty());
  if (!system.isEmpty())
    labelSystemModels->setText(
        QStringLiteral("Greyed models (%1) are installed for all users in %2 by the "
                       "parlune-models package: they are always ticked, and only removing that "
                       "package removes them.")
            .arg(system.size())
            .arg(QDir::toNativeSeparators(store.systemFolder())));
}

void LanguageModelManager::readModelItem(QTreeWidgetItem* item) {
  const QString systemKey = item->data(0, kSystemKeyRole).toString();
  if (!systemKey.isEmpty()) {
    // Its language item's check box reaches it too: it stays ticked.
    language_model_library.insert(systemKey);
    // Re-ticking fires itemChanged, which calls back here with the box already ticked, so the call
    // chain ends.
    if (item->checkState(0) != Qt::Checked) item->setCheckState(0, Qt::Checked);
    return;
  }
  // Built from the item's name and the offered version, the same way populate_tree builds it.
  const QString key = ModelKey(item->text(0), get_model_version()).text();
  if (item->checkState(0) == Qt::Checked)
    language_model_library.insert(key);
  else
    language_model_library.remove(key);
}

void LanguageModelManager::onItemClicked(QTreeWidgetItem* item, int /*column*/) {
  if (!item->parent()) {
    // A click on a language's tristate box can change every child, so each child is read.
    for (int i = 0; i < item->childCount(); ++i) readModelItem(item->child(i));
  } else {
    readModelItem(item);
  }
  refreshLists();
}

void LanguageModelManager::onItemChanged(QTreeWidgetItem* item, int column) {
  // Model items only: a language item's change reaches each of its models as well.
  if (populating || column != 0 || !item->parent()) return;
  readModelItem(item);
  refreshLists();
}

void LanguageModelManager::refreshLists() {
  // Both lists are rebuilt from scratch, so their order follows available_models and the sorted
  // library, not the order of the clicks.
  items_to_remove = get_items_to_remove();
  items_to_add = get_items_to_add();
  plainTextEditDelete->setPlainText(items_to_remove.join(QStringLiteral("; ")));
  plainTextEditDownload->setPlainText(items_to_add.join(QStringLiteral("; ")));
  labelDownloadStatus->setText(items_to_remove.isEmpty() && items_to_add.isEmpty()
                                   ? QStringLiteral("Library is up to date.")
                                   : QStringLiteral("Library needs updating."));
}

QStringList LanguageModelManager::get_items_to_remove() const {
  QStringList keys;
  for (const auto& item : available_models)
    if (!item.first.system && !language_model_library.contains(item.second)) keys << item.second;
  return keys;
}

QStringList LanguageModelManager::get_items_to_add() const {
  // The set gives no fixed order, so the keys are sorted to keep the add list stable.
  QStringList keys = language_model_library.values();
  std::sort(keys.begin(), keys.end());
  QStringList missing;
  for (const QString& key : keys)
    if (!available_models.containsKey(key)) missing << key;
  return missing;
}

void LanguageModelManager::expand_collapse_tree() {
  if (radioButtonCollapseAll->isChecked())
    treeWidget->collapseAll();
  else
    treeWidget->expandAll();
}

void LanguageModelManager::reject() {
  // Escape, Close and the title bar's close button all come here.
  if (applying) {
    // While changes are being applied, closing needs confirmation; a false answer returns and
    // leaves the dialog open.
    if (!confirmCancel(this, cancelQuestion())) return;
    cancelDownloads();
  }
  QDialog::reject();
}

QString LanguageModelManager::cancelQuestion() const {
  QStringList keys;
  // The running key comes first, followed by the waiting keys in queue order.
  if (!downloading.isEmpty()) keys << downloading;
  keys.append(QStringList(downloadQueue.begin(), downloadQueue.end()));
  return QStringLiteral(
             "The model library is being updated (%1). Cancel the downloads and close? "
             "Nothing of a cancelled download is kept.")
      .arg(keys.join(QStringLiteral(", ")));
}

bool LanguageModelManager::askToCancel(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Cancel downloads?"), text,
                  QMessageBox::NoButton, parent);
  QPushButton* cancel =
      box.addButton(QStringLiteral("Cancel Downloads and Close"), QMessageBox::AcceptRole);
  // Keep Downloading is the default button, so pressing Enter does not cancel anything.
  box.setDefaultButton(box.addButton(QStringLiteral("Keep Downloading"), QMessageBox::RejectRole));
  box.exec();
  // True only for the cancel button; Escape, or closing the box any other way, gives false.
  return box.clickedButton() == cancel;
}
