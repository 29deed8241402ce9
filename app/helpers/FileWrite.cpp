/*
 * Helpers that turn file failures into readable sentences. reasonOf cleans up the device's error
 * text and writeAll loops over partial writes. copyFile and makeFolder build on these to report
 * both the path and the reason.
 */
#include "helpers/FileWrite.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <system_error>

namespace file_write {

QString reasonOf(const QFileDevice& file) {
  const QString reason = file.errorString();
  // Both an empty text and Qt's generic "Unknown error" are replaced, so a message never ends in
  // nothing.
  if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
    return QStringLiteral("the system gave no reason");
  return reason;
}

QString writeAll(QFileDevice& file, const QByteArray& data) {
  qint64 done = 0;
  // A short write is followed by another one, which then reports the system's reason.
  while (done < data.size()) {
    const qint64 written = file.write(data.constData() + done, data.size() - done);
    // A count of zero or less means the device refused. The loop stops with that reason instead of
    // spinning on a write that makes no progress.
    if (written <= 0) return reasonOf(file);
    done += written;
  }
  return QString();
}

QString copyFile(const QString& source, const QString& target) {
  QFile input(source);
  if (!input.open(QIODevice::ReadOnly))
    return QStringLiteral("Could not read %1: %2.")
        .arg(QDir::toNativeSeparators(source), reasonOf(input));
  QFile output(target);
  // Unbuffered, so a failed write reports the system's error at the write that failed rather than
  // later at close.
  if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return QStringLiteral("Could not write %1: %2.")
        .arg(QDir::toNativeSeparators(target), reasonOf(output));
  QString error;
  while (error.isEmpty() && !input.atEnd()) {
    const QByteArray block = input.read(1 << 16);
    // An empty block alone is not an error; only together with a device error does it end the copy
    // as a read failure.
    if (block.isEmpty() && input.error() != QFileDevice::NoError)
      error = QStringLiteral("Could not read %1: %2.")
                  .arg(QDir::toNativeSeparators(source), reasonOf(input));
    else if (const QString reason = writeAll(output, block); !reason.isEmpty())
      error =
          QStringLiteral("Could not write %1: %2.").arg(QDir::toNativeSeparators(target), reason);
  }
  // Closing can still fail, so the device error is checked again after close.
  output.close();
  if (error.isEmpty() && output.error() != QFileDevice::NoError)
    error = QStringLiteral("Could not write %1: %2.")
                .arg(QDir::toNativeSeparators(target), reasonOf(output));
  // Any failure deletes the partly written target.
  if (!error.isEmpty()) QFile::remove(target);
  return error;
}

QString makeFolder(const QString& path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                      ec);
  // create_directories also reports no error when the folder already exists, so an existing folder
  // gives an empty text.
  if (!ec) return QString();
  return QStringLiteral("Could not create the folder %1: %2.")
      .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(ec.message().c_str()));
}

QString megabytes(qint64 bytes) {
  // Decimal megabytes: 1234567 bytes is 1.234567 MB, shown as "1.2 MB".
  return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1e6, 0, 'f', 1);
}

}  // namespace file_write
