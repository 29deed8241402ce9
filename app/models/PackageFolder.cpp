/*
 * Brings a package file into a package folder in two steps. copy_package_into copies the source to
 * a hidden name ending in the process id, then move_into_place renames it over
 * "<key>-py3-none-any.whl". The final name therefore only ever holds a complete file.
 */
#include "models/PackageFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <filesystem>
#include <system_error>

#include "models/ModelRelease.h"

QString move_into_place(const QString& from, const QString& to) {
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                          std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
  if (!ec) return QString();
  return QStringLiteral("Could not move it to %1: %2.")
      .arg(QDir::toNativeSeparators(to), QString::fromStdString(ec.message()));
}

QString partial_package_path(const QString& packageFolder, const QString& key) {
  return QDir(packageFolder)
      .filePath(QStringLiteral(".%1.%2.part")
                    .arg(model_release::package_file_name(key))
                    .arg(QCoreApplication::applicationPid()));
}

QString copy_package_into(const QString& source, const QString& packageFolder, const QString& key) {
  const QString partial = partial_package_path(packageFolder, key);
  // QFile::copy does not overwrite an existing file, so a partial this process left earlier is
  // removed first.
  QFile::remove(partial);
  QFile input(source);
  if (!input.copy(partial)) {
    QFile::remove(partial);
    return QStringLiteral("Could not copy it into the package folder %1: %2.")
        .arg(QDir::toNativeSeparators(packageFolder), input.errorString());
  }
  const QString error =
      move_into_place(partial, QDir(packageFolder).filePath(model_release::package_file_name(key)));
  if (!error.isEmpty()) QFile::remove(partial);
  return error;
}
