/*
 * Removes one model file or folder only when its resolved path lies directly inside one of the
 * given model folders. The result is an empty text when the removal succeeds or the path no longer
 * exists, and otherwise a sentence for the user.
 */
#include "models/ModelDeletion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString remove_model_path(const QString& path, const QStringList& modelFolders) {
  const QFileInfo info(path);
  if (!info.exists()) return QString();
  const QString canonical = info.canonicalFilePath();
  bool inside = false;
  for (const QString& folder : modelFolders) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The parent of the resolved path must equal a folder's canonical path exactly, so deeper
    // nesting does not count. For example, with root /m, /m/a.whl is inside but /m/x/a.whl is not.
    // A folder that cannot be resolved gives an empty root and never matches.
    if (!root.isEmpty() && !canonical.isEmpty() && QFileInfo(canonical).absolutePath() == root)
      inside = true;
  }
  if (!inside)
    return QStringLiteral("%1 lies outside the model folders and was not removed.")
        .arg(QDir::toNativeSeparators(canonical.isEmpty() ? path : canonical));
  const QFileInfo target(canonical);
  if (target.isDir()) {
    if (QDir(canonical).removeRecursively()) return QString();
    return QStringLiteral("The folder %1 could not be removed completely.")
        .arg(QDir::toNativeSeparators(canonical));
  }
  QFile file(canonical);
  if (file.remove()) return QString();
  return QStringLiteral("The file %1 could not be removed: %2.")
      .arg(QDir::toNativeSeparators(canonical), file.errorString());
}
