/*
 * Turns a model package archive into an installed model folder. unpack extracts the archive into a
 * fresh temporary folder, findModelFolder picks the folder named after the key out of the
 * extracted tree, and installModelFolder moves it into the build folder through a hidden staging
 * name. Any existing folder of that name is set aside under a hidden ".old" name until the new one
 * is in place. extractArchive and findModelFolder are also used by the package check, which
 * installs nothing.
 */
#include "models/ModelPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "helpers/GetBaseNames.h"
#include "parlune/nlp.h"

namespace model_package {

const std::vector<std::string>& unusedComponents() {
  // Built once on the first call; every caller gets a reference to this same list.
  static const std::vector<std::string> names = {"parser",      "entity_linker", "ner",
                                                 "senter",      "sentencizer",   "textcat"};
  return names;
}

QString extractArchive(const QString& archivePath, const QString& destDir, qint64 maxBytes) {
  try {
    parlune::extract_package(QFile::encodeName(archivePath).toStdString(),
                             QFile::encodeName(destDir).toStdString(),
                             static_cast<uint64_t>(std::max<qint64>(maxBytes, 0)));
  } catch (const parlune::Error& e) {
    // Only parlune::Error is turned into a message; its text becomes the returned problem.
    return QString::fromStdString(e.what());
  }
  return QString();
}

namespace {

void walk(const QString& folder, const QString& key, QString& remembered) {
  const QStringList subfolders = QDir(folder).entryList(
      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
  for (const QString& name : subfolders)
    if (name.contains(key)) remembered = QDir(folder).filePath(name);
  for (const QString& name : subfolders) walk(QDir(folder).filePath(name), key, remembered);
}

}  // namespace

QString findModelFolder(const QString& root, const QString& key) {
  QString remembered;
  walk(root, key, remembered);
  return remembered;
}

namespace {

void removePath(const QString& path) {
  const QFileInfo info(path);
  // A link to a folder is removed as a link, not by emptying the folder it points to.
  if (info.isDir() && !info.isSymLink())
    QDir(path).removeRecursively();
  else
    QFile::remove(path);
}

}  // namespace

bool renamePath(const QString& from, const QString& to) { return QDir().rename(from, to); }

QString installModelFolder(const QString& modelFolder, const QString& buildFolder,
                           const Rename& rename) {
  const QString name = QFileInfo(modelFolder).fileName();
  const QDir build(buildFolder);
  const QString target = build.filePath(name);
  // Hidden names, so that the catalogue never lists a half-copied or an old model.
  const QString staging = build.filePath(QStringLiteral(".%1.partial").arg(name));
  const QString old = build.filePath(QStringLiteral(".%1.old").arg(name));
  // Clears a staging folder left behind by an earlier interrupted install.
  QDir(staging).removeRecursively();
  QString why;
  // A rename is tried first; the tree is copied only when the rename fails, for instance across
  // file systems.
  if (!rename(modelFolder, staging) && !resources::copyTree(modelFolder, staging, &why)) {
    QDir(staging).removeRecursively();
    return QStringLiteral("Could not copy the model into %1. %2")
        .arg(QDir::toNativeSeparators(buildFolder), why);
  }
  // isSymLink also catches a dangling link, which exists() reports as missing.
  const bool hadTarget = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
  if (hadTarget) {
    // A leftover ".old" folder from an earlier run would make the rename below fail.
    removePath(old);
    if (!rename(target, old)) {
      QDir(staging).removeRecursively();
      return QStringLiteral("Could not replace the model folder %1.").arg(target);
    }
  }
  if (!rename(staging, target)) {
    // Puts the previous folder back, so a failed move leaves the build folder as it was.
    if (hadTarget) rename(old, target);
    QDir(staging).removeRecursively();
    return QStringLiteral("Could not move the model to %1.").arg(target);
  }
  if (hadTarget) removePath(old);
  return QString();
}

QString unpack(const QString& packagePath, const QString& key, const QString& buildFolder) {
  QTemporaryDir temp(QDir(QDir::tempPath()).filePath(QStringLiteral("parlune_XXXXXX")));
  if (!temp.isValid()) return QStringLiteral("Could not create a temporary folder.");
  QString error = extractArchive(packagePath, temp.path());
  if (!error.isEmpty()) return error;
  const QString modelFolder = findModelFolder(temp.path(), key);
  // findModelFolder matches substrings, so the exact name is checked here. The temporary folder
  // and everything in it is removed when temp goes out of scope.
  if (modelFolder.isEmpty() || QFileInfo(modelFolder).fileName() != key)
    return QStringLiteral("The package %1 holds no model folder named %2.")
        .arg(QFileInfo(packagePath).fileName(), key);
  return installModelFolder(modelFolder, buildFolder);
}

}  // namespace model_package
