/*
 * Decides once per GetBaseNames where the resource folder is: a test override, a development
 * folder found beside a CMakeLists.txt, or a writable copy in the user's data folder seeded and
 * refreshed from the installed copy. The overrides, the refresh callback and the last preparation
 * problem live in function-local statics, so every instance made afterwards sees them.
 * prepareInstalledFolder seeds the copy in a ".partial" folder and renames it into place only once
 * seeding has succeeded. copyTree copies a tree without overwriting existing files.
 */
#include "helpers/GetBaseNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "helpers/AppConfig.h"
#include "helpers/FileWrite.h"
#include "helpers/ShippedResources.h"

namespace {

QString& resourceFolderOverride() {
  static QString folder;
  return folder;
}

QString& systemModelFolderOverride() {
  static QString folder;
  return folder;
}

// What went wrong when this process prepared the resource folder; the folder, once made,
// does not say so itself on a second look.
QString& preparationProblem() {
  static QString problem;
  return problem;
}

resources::ShippedFileChanged& shippedFileChanged() {
  static resources::ShippedFileChanged changed;
  return changed;
}

}  // namespace

namespace resources {

QString findDevelopmentFolder(const QString& executableDir, const QString& developmentFolder) {
  QDir dir(executableDir);
  // Levels 0 to 3 check `executableDir` and three of its ancestors. cdUp fails at the root, which
  // ends the search early.
  for (int level = 0; level < 4; ++level) {
    if (dir.exists(QStringLiteral("CMakeLists.txt")) &&
        QFileInfo(dir.filePath(developmentFolder)).isDir())
      return QDir::cleanPath(dir.absoluteFilePath(developmentFolder));
    if (!dir.cdUp()) break;
  }
  return QString();
}

QString installedCopyFolder(const QString& executableDir) {
  return QDir::cleanPath(executableDir + QStringLiteral("/../share/parlune"));
}

QString systemModelFolder(const QString& executableDir) {
  return QDir::cleanPath(executableDir + QStringLiteral("/../share/parlune-models"));
}

bool copyTree(const QString& from, const QString& to, QString* why) {
  // Hands the error text to the caller when asked and turns it into success or failure.
  const auto ok = [why](const QString& error) {
    if (why) *why = error;
    return error.isEmpty();
  };
  if (!ok(file_write::makeFolder(to))) return false;
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  const QDir source(from);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    const QString target = QDir(to).filePath(source.relativeFilePath(path));
    // Symbolic links are neither followed nor copied.
    if (info.isSymLink()) continue;
    // Folders are made in `to`. Files already present there are left as they are, so copying into
    // a filled folder adds only what is missing.
    if (info.isDir()) {
      if (!ok(file_write::makeFolder(target))) return false;
    } else if (!QFile::exists(target) && !ok(file_write::copyFile(path, target))) {
      return false;
    }
  }
  return true;
}

QString prepareInstalledFolder(const QString& dataDir, const QString& installedCopy,
                               const ShippedFileChanged& changed, QString* why) {
  const QString folder = QDir(dataDir).filePath(QLatin1String(appconfig::kInstalledFolder));
  const bool shipped = QFileInfo(installedCopy).isDir();
  // An existing folder is returned even when the refresh fails. The refresh writes its list only
  // after succeeding, so the next start tries again.
  if (QFileInfo(folder).isDir()) {
    // After an upgrade: what the package ships now. A failure keeps the folder as it is.
    if (shipped) refreshShippedResources(installedCopy, folder, changed);
    return folder;
  }
  // Seed a temporary folder first, so an interrupted first start is simply done again.
  const QString partial = folder + QStringLiteral(".partial");
  // A leftover ".partial" folder from an interrupted start is removed before seeding anew.
  QDir(partial).removeRecursively();
  QString seedError;
  if (shipped) {
    seedError = file_write::makeFolder(partial);
    // Seeding starts from an empty folder with no list, so every shipped file is copied. `changed`
    // is not called, because no file existed before.
    if (seedError.isEmpty() &&
        refreshShippedResources(installedCopy, partial, changed, &seedError) &&
        QDir().rename(partial, folder))
      return folder;
    // At this point makeFolder and the refresh both succeeded, so the rename was the step that
    // failed.
    if (seedError.isEmpty())
      seedError = QStringLiteral("Could not rename %1 to %2.")
                      .arg(QDir::toNativeSeparators(partial), QDir::toNativeSeparators(folder));
  }
  QDir(partial).removeRecursively();
  // Whatever failed, an empty `folder` is made so the caller still gets a usable path. With no
  // installed copy, this is all that happens and `why` is left untouched unless making the folder
  // fails.
  const QString makeError = file_write::makeFolder(folder);
  if (why) {
    // A failure to make the folder takes precedence over a seeding failure in the message.
    if (!makeError.isEmpty())
      *why = makeError;
    else if (!seedError.isEmpty())
      *why = QStringLiteral(
                 "The files Parlune ships (help, icon, models) could not be copied "
                 "into %1. %2")
                 .arg(QDir::toNativeSeparators(folder), seedError);
  }
  return folder;
}

}  // namespace resources

GetBaseNames::GetBaseNames(const QString& developmentFolder) {
  // The system model override is read first, so it also holds when a resource folder override
  // returns early below.
  systemModelFolder_ = systemModelFolderOverride();
  if (!resourceFolderOverride().isEmpty()) {
    resourceFolder_ = resourceFolderOverride();
    return;
  }
  const QString exeDir = QCoreApplication::applicationDirPath();
  resourceFolder_ = resources::findDevelopmentFolder(exeDir, developmentFolder);
  if (resourceFolder_.isEmpty()) {
    // Only an installed build gets a default system model folder; a development tree keeps it
    // empty unless overridden.
    if (systemModelFolder_.isEmpty()) systemModelFolder_ = resources::systemModelFolder(exeDir);
    // The problem text goes into the shared static, which problem() reads later.
    resourceFolder_ = resources::prepareInstalledFolder(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        resources::installedCopyFolder(exeDir), shippedFileChanged(), &preparationProblem());
  }
}

QString GetBaseNames::problem() const {
  // Under a resource folder override nothing was prepared, so any earlier preparation problem is
  // hidden.
  return resourceFolderOverride().isEmpty() ? preparationProblem() : QString();
}

QString GetBaseNames::get_resource_path(const QString& relativePath) const {
  return QDir(resourceFolder_).filePath(relativePath);
}

void GetBaseNames::setResourceFolderOverride(const QString& folder) {
  resourceFolderOverride() = folder;
}

void GetBaseNames::setSystemModelFolderOverride(const QString& folder) {
  systemModelFolderOverride() = folder;
}

void GetBaseNames::setShippedFileChanged(const resources::ShippedFileChanged& changed) {
  shippedFileChanged() = changed;
}
