#include "models/LanguageModelManager.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <algorithm>

#include "helpers/GetBaseNames.h"
#include "models/ModelDownloader.h"
#include "models/ModelRelease.h"
#include "parlune/nlp.h"

LanguageModelManager::LanguageModelManager(const ModelStore& store, QWidget* /*opener*/)
    : QDialog(nullptr), store(store) {
  setupUi(this);
  setWindowTitle(QStringLiteral("Language Model Manager"));

  const GetBaseNames baseNames;
  compatibility_file_path = baseNames.get_resource_path(QStringLiteral("compatibility.json"));
  model_sizes_path = baseNames.get_resource_path(QStringLiteral("model_sizes.json"));
  model_sizes = model_release::read_model_sizes(model_sizes_path);

  engine_version = QString::fromStdString(parlune::engine_version());
  store.removeStalePartials();
  available_models = store.installed();

  network_ = new QNetworkAccessManager(this);
  downloader_ = new ModelDownloader(network_, this);
  connect(downloader_, &ModelDownloader::progressChanged, this, [this](int value) {
    progressBar->setValue(value);
    labelDownloadStatus->setText(QStringLiteral("Downloading...") +
                                 ModelKey::parse(downloading)->packageFileName());
  });
  connect(downloader_, &ModelDownloader::finished, this, &LanguageModelManager::downloadFinished);

  pushButtonInstallFromFile =
      buttonBox->addButton(QStringLiteral("Install from file..."), QDialogButtonBox::ActionRole);
  pushButtonInstallFromFile->setObjectName(QStringLiteral("pushButtonInstallFromFile"));
  pushButtonInstallFromFile->setToolTip(
      QStringLiteral("Install a model package file (.whl) that you downloaded yourself."));

  connect(buttonBox, &QDialogButtonBox::accepted, this, &LanguageModelManager::on_accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &LanguageModelManager::reject);
  connect(pushButtonInstallFromFile, &QPushButton::clicked, this,
          &LanguageModelManager::install_from_file);
  connect(treeWidget, &QTreeWidget::itemClicked, this, &LanguageModelManager::onItemClicked);
  connect(treeWidget, &QTreeWidget::itemChanged, this, &LanguageModelManager::onItemChanged);
  connect(radioButtonCollapseAll, &QRadioButton::toggled, this,
          &LanguageModelManager::expand_collapse_tree);

  // A long failure text wraps instead of widening the dialog.
  labelDownloadStatus->setWordWrap(true);
  labelDownloadStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  horizontalLayout_4->setStretch(1, 1);
  treeWidget->setColumnCount(2);
  treeWidget->setHeaderLabels(
      {QStringLiteral("Available languages"), QStringLiteral("Model Size")});
  labelDownloadStatus->setText(QStringLiteral("Library is up to date."));
  plainTextEditDelete->clear();
  plainTextEditDownload->clear();
  progressBar->setValue(0);
  resize(800, 600);
  populate_tree();

  QHeaderView* header = treeWidget->header();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setStretchLastSection(false);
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
  populating = true;
  QStringList names = get_release_models();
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
    const QString sizeText = model_sizes.contains(file)
                                 ? QStringLiteral("%1 MB").arg(model_sizes.value(file) / 1048576)
                                 : QString();
    const QString thisLanguage = key.isMultiLanguage()
                                     ? QStringLiteral("Universal")
                                     : get_language_name_from_code(key.languageCode());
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
      language_model_library.insert(key.text());
    } else {
      model->setCheckState(0, Qt::Unchecked);
    }
  }
  populating = false;
}

void LanguageModelManager::readModelItem(QTreeWidgetItem* item) {
  const QString key = ModelKey(item->text(0), get_model_version()).text();
  if (item->checkState(0) == Qt::Checked)
    language_model_library.insert(key);
  else
    language_model_library.remove(key);
}

void LanguageModelManager::onItemClicked(QTreeWidgetItem* item, int /*column*/) {
  if (!item->parent()) {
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
    if (!language_model_library.contains(item.second)) keys << item.second;
  return keys;
}

QStringList LanguageModelManager::get_items_to_add() const {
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
  if (!applying) QDialog::reject();
}

void LanguageModelManager::closeEvent(QCloseEvent* event) {
  if (applying)
    event->ignore();
  else
    QDialog::closeEvent(event);
}
