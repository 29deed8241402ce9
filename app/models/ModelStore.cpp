/*
 * Manages the model files under one resource folder: package files in the package folder, their
 * unpacked folders in the build folder, and the read-only packages of an optional system folder.
 * installed lists all three for the running engine, and unpackedFolder unpacks a key's package on
 * demand through unpack. install and placePackage bring a new package in under a hidden
 * per-process partial name; removeStalePartials later deletes such names once their process has
 * died. remove deletes only entries lying directly in the package or build folder.
 */
#include "models/ModelStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <system_error>

#include "helpers/FileWrite.h"
#include "helpers/ProcessAlive.h"
#include "models/ModelPackage.h"
#include "models/SystemModelCopies.h"
#include "parlune/nlp.h"

namespace {

QStringList listing(const QString& folder, QDir::Filters filters,
                    const QStringList& nameFilters = {}) {
  QDir dir(folder);
  dir.setNameFilters(nameFilters);
  // NoDotAndDotDot is always added. Unsorted leaves the order to the file system, and that order
  // is the listing order the other methods follow.
  return dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QStringList packageFiles(const QString& folder) {
  // QDir name filters ignore case unless QDir::CaseSensitive is set, so "X.WHL" is listed too.
  // Callers that need the exact suffix test it again.
  return listing(folder, QDir::Files, {QStringLiteral("*.whl")});
}

// A key that is one plain folder name.
bool isFolderName(const QString& name) {
  // Guards build-folder lookups: a key such as ".." or "a/b" would name something other than a
  // direct entry of the build folder.
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

}  // namespace

QString ModelStore::packageFolderName() { return QStringLiteral("language_models"); }

QString ModelStore::buildFolderName() { return QStringLiteral("language_model_builds"); }

ModelStore ModelStore::inResourceFolder(const QString& resourceFolder,
                                        const QString& systemFolder) {
  const QDir root(resourceFolder);
  return ModelStore(root.filePath(packageFolderName()), root.filePath(buildFolderName()),
                    systemFolder);
}

ModelStore::ModelStore(const QString& packageFolder, const QString& buildFolder,
                       const QString& systemFolder)
    : packageFolder_(packageFolder), buildFolder_(buildFolder), systemFolder_(systemFolder) {}

QStringList ModelStore::packagePaths() const {
  QStringList paths;
  for (const QString& name : packageFiles(packageFolder_))
    paths << QDir(packageFolder_).filePath(name);
  if (!systemFolder_.isEmpty())
    for (const QString& name : packageFiles(systemFolder_))
      paths << QDir(systemFolder_).filePath(name);
  return paths;
}

QStringList ModelStore::createFolders() const {
  QStringList failed;
  for (const QString& folder : {packageFolder_, buildFolder_}) {
    // Only a missing folder is created. create_directory makes one level, so a missing parent is
    // reported as a failure.
    if (QFileInfo(folder).isDir()) continue;
    std::error_code ec;
    std::filesystem::create_directory(
        std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec)
      failed << QStringLiteral("Could not create the folder %1: %2.")
                    .arg(QDir::toNativeSeparators(folder),
                         QString::fromLocal8Bit(ec.message().c_str()));
  }
  return failed;
}

InstalledModelMap ModelStore::installed() const {
  const QString engineVersion = QString::fromStdString(parlune::engine_version());
  InstalledModelMap entries;
  for (const QString& name : packageFiles(packageFolder_))
    if (name.endsWith(QLatin1String(".whl")) && fits_engine_version(name, engineVersion))
      add_model_to_model_entries(QDir(packageFolder_).filePath(name), name, entries);
  if (!systemFolder_.isEmpty())
    for (const QString& name : packageFiles(systemFolder_))
      if (name.endsWith(QLatin1String(".whl")) && fits_engine_version(name, engineVersion))
        add_model_to_model_entries(QDir(systemFolder_).filePath(name), name, entries, true);
  // System adds special entries, such as FIFOs or sockets on Unix, that Files and Dirs leave out,
  // so every entry of the build folder is considered.
  for (const QString& name : listing(buildFolder_, QDir::AllEntries | QDir::System))
    if (fits_engine_version(name, engineVersion))
      add_model_to_model_entries(QDir(buildFolder_).filePath(name), name, entries);
  return entries;
}

ModelStore::Folder ModelStore::unpackedFolder(const QString& key, const Unpacker& unpacker) const {
  const QDir build(buildFolder_);
  const bool named = isFolderName(key);
  QString reason;
  for (const QString& path : packagePaths()) {
    const std::optional<ModelKey> packageKey =
        ModelKey::fromPackageFileName(QFileInfo(path).fileName());
    // Once an unpack has made the folder, the remaining packages of the key are skipped.
    if (!named || !packageKey || packageKey->text() != key || build.exists(key)) continue;
    // reason keeps only the last failure, and it is ignored when a later package succeeds. A
    // broken user package followed by a good system package still yields the folder.
    reason = unpacker ? unpacker(path) : unpack(path, key);
  }
  if (named && build.exists(key)) return {build.filePath(key), QString()};
  // With no matching package, reason stays empty, which the header defines as the model simply not
  // being installed.
  return {std::nullopt, reason};
}

QString ModelStore::unpack(const QString& packagePath, const QString& key) const {
  const QString error = model_package::unpack(packagePath, key, buildFolder_);
  if (error.isEmpty()) system_models::noteUnpacked(packagePath, key, buildFolder_, systemFolder_);
  return error;
}

QStringList ModelStore::forgetWithdrawnSystemModels() const {
  return system_models::forgetWithdrawn(buildFolder_, systemFolder_);
}

QString ModelStore::packagePath(const ModelKey& key) const {
  return QDir(packageFolder_).filePath(key.packageFileName());
}

QString ModelStore::partialPackagePath(const ModelKey& key) const {
  // The leading dot hides the file, and the process id keeps two running instances apart, e.g.
  // ".en_core_web_sm-1.1.0-py3-none-any.whl.4312.part".
  return QDir(packageFolder_)
      .filePath(QStringLiteral(".%1.%2.part")
                    .arg(key.packageFileName())
                    .arg(QCoreApplication::applicationPid()));
}

QStringList ModelStore::removeStalePartials() const {
  // ".<package file name>.<process id>.part", as partialPackagePath names them.
  static const QRegularExpression name(QStringLiteral("^\\..+\\.whl\\.(\\d+)\\.part$"));
  QStringList removed;
  // Hidden is needed because partial names start with a dot.
  for (const QString& file : listing(packageFolder_, QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch match = name.match(file);
    if (!match.hasMatch()) continue;
    bool ok = false;
    // A process id too large for qint64 fails to convert, and that file is kept.
    const qint64 pid = match.captured(1).toLongLong(&ok);
    // A file whose process is still running may be in the middle of being written.
    if (!ok || process_alive::isRunning(pid)) continue;
    if (QFile::remove(QDir(packageFolder_).filePath(file))) removed << file;
  }
  return removed;
}

QString ModelStore::placePackage(const QString& partial, const ModelKey& key) const {
  const QString target = packagePath(key);
  std::error_code ec;
  // The partial file lies in the same folder as the target, so the rename stays on one file
  // system. An existing package of the key is replaced.
  std::filesystem::rename(std::filesystem::path(QFile::encodeName(partial).toStdString()),
                          std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
  if (!ec) return QString();
  return QStringLiteral("Could not move it to %1: %2.")
      .arg(QDir::toNativeSeparators(target), QString::fromStdString(ec.message()));
}

QString ModelStore::install(const QString& source, const ModelKey& key) const {
  const QString partial = partialPackagePath(key);
  // Clears a partial this process left earlier, so the copy starts from nothing.
  QFile::remove(partial);
  const QString copyError = file_write::copyFile(source, partial);
  if (!copyError.isEmpty()) {
    QFile::remove(partial);
    return QStringLiteral("Could not copy it into the package folder. %1").arg(copyError);
  }
  const QString error = placePackage(partial, key);
  if (!error.isEmpty()) QFile::remove(partial);
  return error;
}

QString ModelStore::remove(const QString& path) const {
  const QFileInfo info(path);
  // A path that is already gone counts as removed.
  if (!info.exists()) return QString();
  const QString canonical = info.canonicalFilePath();
  bool inside = false;
  for (const QString& folder : {packageFolder_, buildFolder_}) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    // Only direct entries pass: the parent of the resolved path must equal the resolved folder. So
    // packageFolder/sub/x.whl, or a link pointing elsewhere, is refused. A folder that does not
    // exist has an empty canonical path and never matches.
    if (!root.isEmpty() && !canonical.isEmpty() && QFileInfo(canonical).absolutePath() == root)
      inside = true;
  }
  if (!inside)
    return QStringLiteral("%1 lies outside the model folders and was not removed.")
        .arg(QDir::toNativeSeparators(canonical.isEmpty() ? path : canonical));
  if (QFileInfo(canonical).isDir()) {
    // removeRecursively may delete part of the tree before failing, so the folder can be left
    // partly emptied.
    if (QDir(canonical).removeRecursively()) return QString();
    return QStringLiteral("The folder %1 could not be removed completely.")
        .arg(QDir::toNativeSeparators(canonical));
  }
  QFile file(canonical);
  if (file.remove()) return QString();
  return QStringLiteral("The file %1 could not be removed: %2.")
      .arg(QDir::toNativeSeparators(canonical), file.errorString());
}

void ModelStore::forgetUnpackedOf(const QString& resourceFolder, const QString& relativePath) {
  const QFileInfo info(relativePath);
  // The parent must be exactly "language_models".
  // "language_models/en_core_web_sm-1.1.0-py3-none-any.whl" removes the build folder
  // en_core_web_sm-1.1.0, while "./language_models/..." or any other folder does nothing.
  if (info.path() != packageFolderName()) return;
  const std::optional<ModelKey> key = ModelKey::fromPackageFileName(info.fileName());
  // A key that is not one plain name could reach outside the build folder, so it is passed over.
  if (!key || !isFolderName(key->text())) return;
  QDir(QDir(inResourceFolder(resourceFolder).buildFolder_).filePath(key->text()))
      .removeRecursively();
}
