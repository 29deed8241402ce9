#include "models/SystemModelCopies.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kNoteSuffix = QStringLiteral(".system");

// What tells one installed package file from another: its name, size, modification time
// and the time it was put there (dpkg writes a new file on every upgrade).
QString stampOf(const QFileInfo& package) {
  return QStringLiteral("%1\t%2\t%3\t%4")
      .arg(package.fileName())
      .arg(package.size())
      .arg(package.lastModified().toMSecsSinceEpoch())
      .arg(package.metadataChangeTime().toMSecsSinceEpoch());
}

// The note's first line, bounded: a note is one short line.
QString readNote(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readLine(4096)).trimmed();
}

// The package a note names, when the name is a plain file name.
QString packageNamed(const QString& note, const QString& systemFolder) {
  const QString name = note.section(QLatin1Char('\t'), 0, 0);
  if (systemFolder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) ||
      name.startsWith(QLatin1Char('.')))
    return QString();
  return QDir(systemFolder).filePath(name);
}

bool sameFolder(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

namespace system_models {

QString noteName(const QString& key) { return QLatin1Char('.') + key + kNoteSuffix; }

void noteUnpacked(const QString& packagePath, const QString& key, const QString& buildFolder,
                  const QString& systemFolder) {
  const QString note = QDir(buildFolder).filePath(noteName(key));
  const QFileInfo package(packagePath);
  if (systemFolder.isEmpty() || !sameFolder(package.absolutePath(), systemFolder)) {
    QFile::remove(note);
    return;
  }
  QSaveFile out(note);
  if (out.open(QIODevice::WriteOnly)) {
    out.write(stampOf(package).toUtf8() + '\n');
    out.commit();
  }
}

QStringList forgetWithdrawn(const QString& buildFolder, const QString& systemFolder) {
  QStringList removed;
  const QDir build(buildFolder);
  const QStringList notes =
      build.entryList({QLatin1Char('*') + kNoteSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& noteFile : notes) {
    if (!noteFile.startsWith(QLatin1Char('.'))) continue;
    const QString key = noteFile.mid(1, noteFile.size() - 1 - kNoteSuffix.size());
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.startsWith(QLatin1Char('.')))
      continue;
    const QString notePath = build.filePath(noteFile);
    const QString folder = build.filePath(key);
    const bool unpacked = QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink();
    const QString note = readNote(notePath);
    const QString package = packageNamed(note, systemFolder);
    const QFileInfo info(package);
    if (unpacked && !package.isEmpty() && info.isFile() && stampOf(info) == note) continue;
    if (unpacked) {
      if (!QDir(folder).removeRecursively()) continue;  // tried again at the next start
      removed << key;
    }
    QFile::remove(notePath);
  }
  return removed;
}

}  // namespace system_models
