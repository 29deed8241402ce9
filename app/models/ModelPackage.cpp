#include "models/ModelPackage.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "helpers/GetBaseNames.h"

namespace model_package {
namespace {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A member name is safe when it is relative and every component is an ordinary name.
bool isSafeMemberName(const QString& name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
    return false;
  if (name.size() >= 2 && name[1] == QLatin1Char(':')) return false;  // drive letter
  for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part == QLatin1String("..") || part == QLatin1String(".")) return false;
  return true;
}

// Links and special files are refused; only folders and regular files are unpacked.
bool isLinkOrSpecial(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return true;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  const mode_t type = (attributes >> 16) & S_IFMT;
  return type != 0 && type != S_IFREG && type != S_IFDIR;
}

QString archiveError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

}  // namespace

QString extractArchive(const QString& archivePath, const QString& destDir, qint64 maxBytes) {
  int openError = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(
      zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, openError);
    const QString text = QStringLiteral("%1 is no readable ZIP archive (%2).")
                             .arg(archivePath, QString::fromUtf8(zip_error_strerror(&error)));
    zip_error_fini(&error);
    return text;
  }
  const QDir dest(destDir);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count > kMaxMembers)
    return QStringLiteral("The archive holds more than %1 members.").arg(kMaxMembers);
  qint64 written = 0;
  std::vector<char> buffer(1 << 16);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
      return archiveError(archive.get());
    const QString name = QString::fromUtf8(stat.name);
    if (!isSafeMemberName(name))
      return QStringLiteral("The archive member \"%1\" would be written outside its folder.")
          .arg(name);
    if (isLinkOrSpecial(archive.get(), i))
      return QStringLiteral("The archive member \"%1\" is a link or special file.").arg(name);
    const QString target = dest.filePath(name);
    if (name.endsWith(QLatin1Char('/'))) {
      if (!dest.mkpath(name)) return QStringLiteral("Could not create the folder %1.").arg(target);
      continue;
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
      return QStringLiteral("Could not create the folder for %1.").arg(target);
    std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(archive.get(), i, 0));
    if (!member) return archiveError(archive.get());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return QStringLiteral("Could not write %1: %2").arg(target, out.errorString());
    for (;;) {
      const zip_int64_t n = zip_fread(member.get(), buffer.data(), buffer.size());
      if (n < 0)
        return QStringLiteral("The archive member \"%1\" is damaged (%2).")
            .arg(name, QString::fromUtf8(zip_file_strerror(member.get())));
      if (n == 0) break;
      written += n;
      if (written > maxBytes)
        return QStringLiteral("The archive unpacks to more than %1 bytes.").arg(maxBytes);
      if (out.write(buffer.data(), n) != n)
        return QStringLiteral("Could not write %1: %2").arg(target, out.errorString());
    }
    if (!out.flush())
      return QStringLiteral("Could not write %1: %2").arg(target, out.errorString());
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

QString installModelFolder(const QString& modelFolder, const QString& buildFolder) {
  const QString name = QFileInfo(modelFolder).fileName();
  const QDir build(buildFolder);
  const QString target = build.filePath(name);
  // Staged under a hidden name first, so that the catalogue never sees a half-copied model.
  const QString staging = build.filePath(QStringLiteral(".%1.partial").arg(name));
  QDir(staging).removeRecursively();
  if (!QDir().rename(modelFolder, staging) && !resources::copyTree(modelFolder, staging)) {
    QDir(staging).removeRecursively();
    return QStringLiteral("Could not copy the model into %1.").arg(buildFolder);
  }
  if (QFileInfo::exists(target)) {
    QDir(target).removeRecursively();
    QFile::remove(target);
  }
  if (!QDir().rename(staging, target)) {
    QDir(staging).removeRecursively();
    return QStringLiteral("Could not move the model to %1.").arg(target);
  }
  return QString();
}

QString unpack(const QString& packagePath, const QString& key, const QString& buildFolder) {
  QTemporaryDir temp(QDir(QDir::tempPath()).filePath(QStringLiteral("parlune_XXXXXX")));
  if (!temp.isValid()) return QStringLiteral("Could not create a temporary folder.");
  QString error = extractArchive(packagePath, temp.path());
  if (!error.isEmpty()) return error;
  const QString modelFolder = findModelFolder(temp.path(), key);
  if (modelFolder.isEmpty() || QFileInfo(modelFolder).fileName() != key)
    return QStringLiteral("The package %1 holds no model folder named %2.")
        .arg(QFileInfo(packagePath).fileName(), key);
  return installModelFolder(modelFolder, buildFolder);
}

}  // namespace model_package
