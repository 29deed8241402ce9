#include "documents/DocumentError.h"

#include <QFile>
#include <QFileInfo>

void checkReadableFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists())
    throw DocumentError(QStringLiteral("the file \"%1\" does not exist").arg(path));
  if (info.isDir()) throw DocumentError(QStringLiteral("\"%1\" is a folder, not a file").arg(path));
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
