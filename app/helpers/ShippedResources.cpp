#include "helpers/ShippedResources.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

namespace {

struct ShippedFile {
  qint64 size = -1;
  qint64 modified = -1;  // ms since the epoch
  QByteArray sha256;     // hex
  bool sameStamp(const ShippedFile& other) const {
    return size == other.size && modified == other.modified;
  }
};
using ShippedList = QMap<QString, ShippedFile>;  // by relative path, '/'-separated

QByteArray sha256Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return QByteArray();
  return hash.result().toHex();
}

// A relative path that stays inside the folder it is joined to.
bool isInsidePath(const QString& relative) {
  if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char('\\')))
    return false;
  for (const QString& part : relative.split(QLatin1Char('/')))
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
  return true;
}

// The files of the installed copy with their sizes and times; the hashes are left empty.
ShippedList listInstalledCopy(const QString& installedCopy) {
  ShippedList files;
  const QDir root(installedCopy);
  QDirIterator it(installedCopy, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    if (info.isSymLink()) continue;
    ShippedFile file;
    file.size = info.size();
    file.modified = info.lastModified().toMSecsSinceEpoch();
    files.insert(root.relativeFilePath(info.filePath()), file);
  }
  return files;
}

ShippedList readShippedList(const QString& path) {
  ShippedList files;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return files;
  // The list is small; a much bigger file is not one of ours.
  if (file.size() > 1024 * 1024) return files;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 4) continue;
    const QString relative = QString::fromUtf8(fields[0]);
    bool sizeOk = false, timeOk = false;
    ShippedFile entry;
    entry.size = fields[1].toLongLong(&sizeOk);
    entry.modified = fields[2].toLongLong(&timeOk);
    entry.sha256 = fields[3];
    if (sizeOk && timeOk && isInsidePath(relative)) files.insert(relative, entry);
  }
  return files;
}

bool writeShippedList(const QString& path, const ShippedList& files) {
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  for (auto it = files.cbegin(); it != files.cend(); ++it)
    out.write(it.key().toUtf8() + '\t' + QByteArray::number(it->size) + '\t' +
              QByteArray::number(it->modified) + '\t' + it->sha256 + '\n');
  return out.commit();
}

bool copyReplacing(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(to).path())) return false;
  QSaveFile target(to);
  if (!target.open(QIODevice::WriteOnly)) return false;
  char buffer[64 * 1024];
  for (qint64 n; (n = source.read(buffer, sizeof buffer)) > 0;)
    if (target.write(buffer, n) != n) return false;
  return source.atEnd() && target.commit();
}

}  // namespace

namespace resources {

bool refreshShippedResources(const QString& installedCopy, const QString& folder,
                             const ShippedFileChanged& changed) {
  const QDir target(folder);
  const QString listPath = target.filePath(QLatin1String(kShippedListName));
  const ShippedList before = readShippedList(listPath);
  ShippedList now = listInstalledCopy(installedCopy);
  now.remove(QLatin1String(kShippedListName));

  bool unchanged = before.size() == now.size();
  for (auto it = now.cbegin(); unchanged && it != now.cend(); ++it)
    unchanged = before.contains(it.key()) && before[it.key()].sameStamp(*it);
  if (unchanged) return true;

  // Folders are shipped too (an empty package folder, say).
  QDirIterator dirs(installedCopy, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (dirs.hasNext())
    if (!QDir().mkpath(target.filePath(QDir(installedCopy).relativeFilePath(dirs.next()))))
      return false;

  for (auto it = now.begin(); it != now.end(); ++it) {
    const auto old = before.constFind(it.key());
    const bool sameStamp = old != before.cend() && old->sameStamp(*it) && !old->sha256.isEmpty();
    it->sha256 = sameStamp ? old->sha256 : sha256Of(QDir(installedCopy).filePath(it.key()));
    if (it->sha256.isEmpty()) return false;
    // Unchanged content: the user's copy is theirs, even when they removed it.
    if (old != before.cend() && old->sha256 == it->sha256) continue;
    const QString path = target.filePath(it.key());
    const bool existed = QFileInfo::exists(path);
    if (existed && sha256Of(path) == it->sha256) continue;
    if (!copyReplacing(QDir(installedCopy).filePath(it.key()), path)) return false;
    if (existed && changed) changed(folder, it.key());
  }

  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    if (now.contains(it.key())) continue;
    const QString path = target.filePath(it.key());
    if (!QFileInfo(path).isFile() || sha256Of(path) != it->sha256) continue;
    if (!QFile::remove(path)) return false;
    if (changed) changed(folder, it.key());
  }
  return writeShippedList(listPath, now);
}

}  // namespace resources
