// Model packages for download and install tests, made from the tiny fixture package.
#pragma once

#include <QByteArray>
#include <QString>

// A package of the tiny model under the name `modelName` (of this engine's version), as file bytes.
QByteArray tinyPackageNamed(const QString& modelName);

// Writes `data` to `path`; false on failure.
bool writeFile(const QString& path, const QByteArray& data);

// The bytes of the file at `path`; "<unreadable>" when it cannot be read.
QByteArray readFile(const QString& path);
