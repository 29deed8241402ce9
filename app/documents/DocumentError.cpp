#include "documents/DocumentError.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// What a path that is not a regular file names ("a named pipe (FIFO)", ...), or an empty
// string for a regular file. Such files are never opened: reading one can block for ever.
QString nonRegularKind(const QString& path) {
#ifdef Q_OS_WIN
  return QFileInfo(path).isFile() ? QString() : QStringLiteral("a special file");
#else
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
    return QString();  // missing files are reported by the caller
  if (S_ISFIFO(info.st_mode)) return QStringLiteral("a named pipe (FIFO)");
  if (S_ISSOCK(info.st_mode)) return QStringLiteral("a socket");
  if (S_ISCHR(info.st_mode)) return QStringLiteral("a character device");
  if (S_ISBLK(info.st_mode)) return QStringLiteral("a block device");
  return QStringLiteral("a special file");
#endif
}

}  // namespace

void checkReadableFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists())
    throw DocumentError(QStringLiteral("the file \"%1\" does not exist").arg(path));
  if (info.isDir()) throw DocumentError(QStringLiteral("\"%1\" is a folder, not a file").arg(path));
  const QString kind = nonRegularKind(path);
  if (!kind.isEmpty())
    throw DocumentError(QStringLiteral("\"%1\" is %2, not a regular file; only regular files "
                                       "are read")
                            .arg(path, kind));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw DocumentError(
        QStringLiteral("the file \"%1\" cannot be opened: %2").arg(path, file.errorString()));
}

QByteArray readWholeFile(const QString& path, qint64 maxBytes) {
  checkReadableFile(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw DocumentError(
        QStringLiteral("the file \"%1\" cannot be opened: %2").arg(path, file.errorString()));
  if (file.size() > maxBytes)
    throw DocumentError(QStringLiteral("the file \"%1\" is too large (%2 MB; at most %3 MB)")
                            .arg(path)
                            .arg(file.size() / (1024 * 1024))
                            .arg(maxBytes / (1024 * 1024)));
  // Read in pieces and check the real size, which can differ from what the file system says.
  QByteArray bytes;
  bytes.reserve(static_cast<int>(file.size()));
  char buffer[1 << 16];
  for (;;) {
    const qint64 got = file.read(buffer, sizeof buffer);
    if (got < 0)
      throw DocumentError(
          QStringLiteral("the file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    if (got == 0) break;
    if (bytes.size() + got > maxBytes)
      throw DocumentError(QStringLiteral("the file \"%1\" is too large (more than %2 MB)")
                              .arg(path)
                              .arg(maxBytes / (1024 * 1024)));
    bytes.append(buffer, static_cast<int>(got));
  }
  return bytes;
}
