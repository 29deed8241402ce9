/*
 * Produces model package bytes for download and install tests, plus small file helpers.
 * tinyPackageNamed unpacks the tiny fixture wheel with readZip, renames it, repacks it with
 * writeZip in a temporary folder and reads the bytes back.
 */
#include "TestPackages.h"

#include <QFile>
#include <QTemporaryDir>

#include "TestResources.h"

QByteArray tinyPackageNamed(const QString& modelName) {
  const QString from = "en_core_web_sm";
  std::vector<ZipMember> members = readZip(QStringLiteral(PARLUNE_TINY_PACKAGE));
  for (ZipMember& member : members) {
    // Every member path holding the fixture's model name gets modelName in its place; inside
    // meta.json only the name field changes.
    member.name.replace(from, modelName);
    if (member.name.endsWith("/meta.json"))
      member.data.replace("\"name\": \"" + from.toUtf8() + "\"",
                          "\"name\": \"" + modelName.toUtf8() + "\"");
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("package.whl");
  if (!writeZip(path, members)) return QByteArray();
  QFile file(path);
  // The temporary folder is deleted on return, so the bytes are read before that.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
