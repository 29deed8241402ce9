// Unpacking of model package files (ZIP archives named "<key>-py3-none-any.whl").
#pragma once

#include <QString>
#include <QtGlobal>

namespace model_package {

// Upper bound of the bytes an archive may unpack to; a larger archive is refused.
inline constexpr qint64 kMaxUnpackedBytes = qint64(4) << 30;
// Upper bound of the members an archive may hold.
inline constexpr qint64 kMaxMembers = 100000;

// Extracts every member of the ZIP archive `archivePath` below the existing folder `destDir`,
// keeping relative paths. Members with absolute paths, "..", backslashes, links or other
// special types are refused, as is an archive that would unpack to more than `maxBytes`
// or holds more than kMaxMembers members.
// Returns an empty string on success, else what went wrong (the folder may then hold part
// of the archive).
QString extractArchive(const QString& archivePath, const QString& destDir,
                       qint64 maxBytes = kMaxUnpackedBytes);

// The model folder for `key` below `root`: walks the tree top-down, testing all immediate
// subfolders of a folder before descending into them; the last subfolder whose name
// contains `key` wins. Empty when none does.
QString findModelFolder(const QString& root, const QString& key);

// Moves `modelFolder` into `buildFolder` under its own name, replacing a folder of that
// name. A failure leaves `buildFolder` as it was. Returns an empty string or the problem.
QString installModelFolder(const QString& modelFolder, const QString& buildFolder);

// Unpacks the package file `packagePath` and moves its model folder (named exactly `key`)
// into `buildFolder`, using a temporary folder "parlune_*" that is removed afterwards.
// Returns an empty string on success; on failure nothing in `buildFolder` changed.
QString unpack(const QString& packagePath, const QString& key, const QString& buildFolder);

}  // namespace model_package
