/*
 * Checks a model package without installing it. The archive is extracted into its own temporary
 * folder and the folder named exactly after the key is located. That folder is then loaded as a
 * pipeline, and the name and version the model reports are compared with the key. The first
 * problem met is returned as a sentence, and the temporary folder is removed on every return.
 */
#include "models/ModelPackageCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>

#include "models/ModelPackage.h"
#include "parlune/nlp.h"

QString check_model_package(const QString& packagePath, const QString& key) {
  QTemporaryDir temp(QDir(QDir::tempPath()).filePath(QStringLiteral("parlune_check_XXXXXX")));
  if (!temp.isValid()) return QStringLiteral("Could not create a temporary folder to check it.");
  const QString error = model_package::extractArchive(packagePath, temp.path());
  if (!error.isEmpty()) return error;
  const QString folder = model_package::findModelFolder(temp.path(), key);
  if (folder.isEmpty() || QFileInfo(folder).fileName() != key)
    return QStringLiteral("It holds no model folder named %1.").arg(key);
  try {
    // Components the application never runs are left out, as when it loads the model.
    const auto nlp = parlune::Pipeline::load(QFile::encodeName(folder).toStdString(),
                                             model_package::unusedComponents());
    const QString found = QString::fromStdString(nlp->info().name + "-" + nlp->info().version);
    // A folder en_core_web_sm-1.1.0 whose model reports version 1.0.0 gives en_core_web_sm-1.0.0
    // here and is refused.
    if (found != key) return QStringLiteral("It holds the model %1, not %2.").arg(found, key);
  } catch (const std::exception& e) {
    return QStringLiteral("Its model cannot be loaded: %1").arg(QString::fromStdString(e.what()));
  }
  return QString();
}
