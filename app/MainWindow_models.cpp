// The language list and turning its model key into a loaded pipeline.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "MainWindow.h"
#include "models/ModelPackage.h"
#include "models/get_installed_language_models.h"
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
  const InstalledModelMap installed =
      get_installed_language_models(language_models_whl_path, language_models_build_path);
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

MainWindow::ModelFolder MainWindow::prepare_model_folder(const QString& key) {
  const QDir build(language_models_build_path);
  const QStringList packages =
      QDir(language_models_whl_path)
          .entryList({QStringLiteral("*.whl")}, QDir::Files, QDir::Unsorted);
  QString reason;
  for (const QString& name : packages) {
    if (!name.endsWith(QLatin1String(".whl"))) continue;
    const std::optional<QString> packageKey = model_key_of(name.chopped(4));
    if (!packageKey || *packageKey != key || build.exists(key)) continue;
    dialogs::information(
        this, QStringLiteral("Information"),
        QStringLiteral("The model will be unzipped ready for use. This happens the "
                       "first time a new model is used."));
    reason = unzip_whl_file(QDir(language_models_whl_path).filePath(name), key);
  }
  if (!key.isEmpty() && build.exists(key)) return {build.filePath(key), QString()};
  return {std::nullopt, reason};
}

QString MainWindow::unzip_whl_file(const QString& whlFile, const QString& key) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString error = model_package::unpack(whlFile, key, language_models_build_path);
  QApplication::restoreOverrideCursor();
  return error;
}

NlpPipeline MainWindow::load_model(const std::optional<QString>& key) {
  const ModelFolder folder = key ? prepare_model_folder(*key) : ModelFolder{};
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
