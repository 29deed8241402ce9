// The language list and turning its model key into a loaded pipeline.
#include <QApplication>
#include <algorithm>

#include "MainWindow.h"
#include "models/ModelPackage.h"
#include "widgets/Dialogs.h"

namespace {

std::vector<std::string> toStd(const QStringList& names) {
  std::vector<std::string> out;
  for (const QString& name : names) out.push_back(name.toStdString());
  return out;
}

}  // namespace

void MainWindow::set_up_language_combobox() {
  comboBoxLanguage->clear();
  const InstalledModelMap installed = modelStore.installed();
  std::vector<ModelEntry> entries;
  for (const auto& item : installed) entries.push_back(item.first);
  // QString compares by UTF-16 code units, not by locale.
  std::sort(entries.begin(), entries.end());
  for (const ModelEntry& entry : entries) {
    comboBoxLanguage->addItem(QStringLiteral("%1 (%2)").arg(entry.language_name, entry.model_key),
                              entry.model_key);
    if (entry.model_name == default_language_model_name)
      comboBoxLanguage->setCurrentIndex(comboBoxLanguage->count() - 1);
  }
}

ModelStore::Folder MainWindow::prepare_model_folder(const QString& key) {
  return modelStore.unpackedFolder(key, [this, &key](const QString& packagePath) {
    dialogs::information(
        this, QStringLiteral("Information"),
        QStringLiteral("The model will be unzipped ready for use. This happens the "
                       "first time a new model is used."));
    return unzip_whl_file(packagePath, key);
  });
}

QString MainWindow::unzip_whl_file(const QString& whlFile, const QString& key) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString error = modelStore.unpack(whlFile, key);
  QApplication::restoreOverrideCursor();
  return error;
}

NlpPipeline MainWindow::load_model(const std::optional<QString>& key) {
  const ModelStore::Folder folder = key ? prepare_model_folder(*key) : ModelStore::Folder{};
  QString reason = folder.reason;
  if (folder.path) {
    try {
      const std::string path = folder.path->toStdString();
      if (!disabled_model_components.contains(*folder.path)) {
        // Probing with every unused component off: a model may list components this engine
        // does not have, and those load only when disabled.
        const auto& unused = model_package::unusedComponents();
        const NlpPipeline probe = parlune::Pipeline::load(path, unused);
        QStringList disabled;
        for (const std::string& name : probe->component_names())
          if (std::find(unused.begin(), unused.end(), name) != unused.end())
            disabled << QString::fromStdString(name);
        disabled_model_components.insert(*folder.path, disabled);
      }
      return parlune::Pipeline::load(path, toStd(disabled_model_components.value(*folder.path)));
    } catch (const std::exception& e) {
      reason = QString::fromStdString(e.what());
    }
  }
  QString text = QStringLiteral("The model could not be loaded.");
  if (!reason.isEmpty()) text += QStringLiteral("\n\n") + reason;
  dialogs::warning(this, QStringLiteral("Warning"), text);
  return nullptr;
}
