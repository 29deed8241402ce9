// What the application benchmarks tag: the English model and a text to repeat.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

// The shipped English package, else the tiny test model's package of the build.
inline QString defaultEnglishPackage() {
  const QString shipped = QStringLiteral(
      PARLUNE_SOURCE_DIR "/to_include/language_models/" PARLUNE_ENGLISH_KEY "-py3-none-any.whl");
  if (QFileInfo::exists(shipped)) return shipped;
  return QStringLiteral(PARLUNE_BUILD_DIR "/fixture_models/" PARLUNE_ENGLISH_KEY
                                          "-py3-none-any.whl");
}

// The file as UTF-8 text; empty when it cannot be read.
inline QString readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// The help, version history and licence documents of docs/, one after the other.
inline QString docsText() {
  QString source;
  for (const char* name : {"help.md", "version_history.md", "license.md"})
    source += readText(QStringLiteral(PARLUNE_SOURCE_DIR "/docs/") + QLatin1String(name)) + '\n';
  return source;
}
