/*
 * Keeps a writable resource folder in step with a read-only installed copy. A list file in the
 * folder records the size, time and SHA-256 of each shipped file as last copied.
 * refreshShippedResources compares the installed copy against that list, copies new or changed
 * files and removes dropped files the user left untouched. It rewrites the list last. Copies go
 * through QSaveFile, so a target is replaced only once it is complete.
 */
#include "helpers/ShippedResources.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include "helpers/FileWrite.h"

namespace {

struct ShippedFile {
  qint64 size = -1;
  qint64 modified = -1;  // ms since the epoch
  QByteArray sha256;     // hex
  // Size and time alone decide whether a file counts as unchanged, without reading its content.
  bool sameStamp(const ShippedFile& other) const {
    return size == other.size && modified == other.modified;
  }
};
using ShippedList = QMap<QString, ShippedFile>;  // by relative path, '/'-separated

QByteArray sha256Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // An unreadable file yields an empty hash, which callers treat as a failure.
  if (!hash.addData(&file)) return QByteArray();
  return hash.result().toHex();
}

// A relative path that stays inside the folder it is joined to.
bool isInsidePath(const QString& relative) {
  // Rejects absolute paths, backslashes and any empty, "." or ".." part. "help/a.txt" passes,
  // while "help/../x" and "a//b" do not.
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
    // Symbolic links are not counted as shipped files.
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
  // Each line holds one file as tab-separated fields: path, size, time in ms and hex hash. A line
  // without exactly four fields, with an unparsable number, or with a path that leaves the folder
  // is dropped, so its file then counts as new.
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

QString writeError(const QString& path, const QFileDevice& file) {
  return QStringLiteral("Could not write %1: %2.")
      .arg(QDir::toNativeSeparators(path), file_write::reasonOf(file));
}

QString writeShippedList(const QString& path, const ShippedList& files) {
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return writeError(path, out);
  QByteArray text;
  // QMap iterates in key order, so the list is written sorted by path.
  for (auto it = files.cbegin(); it != files.cend(); ++it)
    text += it.key().toUtf8() + '\t' + QByteArray::number(it->size) + '\t' +
            QByteArray::number(it->modified) + '\t' + it->sha256 + '\n';
  if (!file_write::writeAll(out, text).isEmpty()) return writeError(path, out);
  // The previous list stays in place unless the whole new one is written and committed.
  return out.commit() ? QString() : writeError(path, out);
}

// Replaces `to` with a copy of `from` only once the copy is complete; an empty text or why not.
QString copyReplacing(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly))
    return QStringLiteral("Could not read %1: %2.")
        .arg(QDir::toNativeSeparators(from), source.errorString());
  // The parent folder of `to`, with its own parents, is made before the save file is opened in it.
  if (const QString error = file_write::makeFolder(QFileInfo(to).path()); !error.isEmpty())
    return error;
  QSaveFile target(to);
  // Unbuffered: a failed write reports the system's reason at once.
  if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return writeError(to, target);
  char buffer[64 * 1024];
  // Returning without commit leaves `to` as it was.
  for (qint64 n; (n = source.read(buffer, sizeof buffer)) > 0;)
    if (!file_write::writeAll(target, QByteArray::fromRawData(buffer, int(n))).isEmpty())
      return writeError(to, target);
  // read() returning 0 or -1 ends the loop. If the source is not at its end by then, the read
  // failed.
  if (!source.atEnd())
    return QStringLiteral("Could not read %1: %2.")
        .arg(QDir::toNativeSeparators(from), source.errorString());
  return target.commit() ? QString() : writeError(to, target);
}

}  // namespace

namespace resources {

bool refreshShippedResources(const QString& installedCopy, const QString& folder,
                             const ShippedFileChanged& changed, QString* why) {
  const auto fail = [why](const QString& error) {
    if (why) *why = error;
    return false;
  };
  const QDir target(folder);
  const QString listPath = target.filePath(QLatin1String(kShippedListName));
  const ShippedList before = readShippedList(listPath);
  ShippedList now = listInstalledCopy(installedCopy);
  // The list file itself is never tracked, even if the installed copy holds a file of that name.
  now.remove(QLatin1String(kShippedListName));

  // Fast path: the same count, with every current file found in the list under the same stamp,
  // means the key sets match too, so nothing is hashed or written.
  bool unchanged = before.size() == now.size();
  for (auto it = now.cbegin(); unchanged && it != now.cend(); ++it)
    unchanged = before.contains(it.key()) && before[it.key()].sameStamp(*it);
  if (unchanged) return true;

  // Folders are shipped too (an empty package folder, say).
  QDirIterator dirs(installedCopy, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  // Every shipped folder is made, empty ones included, before any file is copied.
  while (dirs.hasNext())
    if (const QString error = file_write::makeFolder(
            target.filePath(QDir(installedCopy).relativeFilePath(dirs.next())));
        !error.isEmpty())
      return fail(error);

  for (auto it = now.begin(); it != now.end(); ++it) {
    const auto old = before.constFind(it.key());
    // A recorded hash is reused only when the stamp matches and a hash was recorded; otherwise the
    // installed file is read and hashed.
    const bool sameStamp = old != before.cend() && old->sameStamp(*it) && !old->sha256.isEmpty();
    it->sha256 = sameStamp ? old->sha256 : sha256Of(QDir(installedCopy).filePath(it.key()));
    if (it->sha256.isEmpty())
      return fail(QStringLiteral("Could not read %1.")
                      .arg(QDir::toNativeSeparators(QDir(installedCopy).filePath(it.key()))));
    // Unchanged content: the user's copy is theirs, even when they removed it.
    if (old != before.cend() && old->sha256 == it->sha256) continue;
    const QString path = target.filePath(it.key());
    const bool existed = QFileInfo::exists(path);
    // A target that already holds the shipped content is left alone rather than rewritten.
    if (existed && sha256Of(path) == it->sha256) continue;
    if (const QString error = copyReplacing(QDir(installedCopy).filePath(it.key()), path);
        !error.isEmpty())
      return fail(error);
    // `changed` is told only when a file that already existed was replaced, never when a file was
    // copied fresh.
    if (existed && changed) changed(folder, it.key());
  }

  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    if (now.contains(it.key())) continue;
    const QString path = target.filePath(it.key());
    // A file dropped from the package is removed only while it still has the recorded content. A
    // file the user changed, or a folder put in its place, stays.
    if (!QFileInfo(path).isFile() || sha256Of(path) != it->sha256) continue;
    if (QFile file(path); !file.remove())
      return fail(QStringLiteral("Could not remove %1: %2.")
                      .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (changed) changed(folder, it.key());
  }
  // The list is written last, so any earlier failure leaves the old list and the next call tries
  // again.
  if (const QString error = writeShippedList(listPath, now); !error.isEmpty()) return fail(error);
  return true;
}

}  // namespace resources
