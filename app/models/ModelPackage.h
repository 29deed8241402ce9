// Unpacking of model package files (ZIP archives named "<key>-py3-none-any.whl").
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>
#include <vector>

#include "parlune/package.h"

namespace model_package {

// Components that tagging never needs (parser, ner, ...): a model is loaded with those it
// lists disabled.
const std::vector<std::string>& unusedComponents();

// Extracts every member of the ZIP archive `archivePath` below the existing folder `destDir`
// with the engine's safe extractor (parlune::extract_package: paths, links, member count and
// size are checked; more than `maxBytes` unpacked is refused).
// Returns an empty string on success, else what went wrong (the folder may then hold part
// of the archive).
QString extractArchive(const QString& archivePath, const QString& destDir,
                       qint64 maxBytes = qint64(parlune::kMaxUnpackedBytes));

// The model folder for `key` below `root`: walks the tree top-down, testing all immediate
// subfolders of a folder before descending into them; the last subfolder whose name
// contains `key` wins. Empty when none does.
QString findModelFolder(const QString& root, const QString& key);

// Renames a file or folder; false on failure. Tests replace it to make a step fail.
using Rename = std::function<bool(const QString& from, const QString& to)>;
bool renamePath(const QString& from, const QString& to);

// Moves `modelFolder` into `buildFolder` under its own name, replacing a folder of that
// name. An old folder is set aside and removed only once the new one is in place, so a
// failure leaves `buildFolder` as it was. Returns an empty string or the problem.
QString installModelFolder(const QString& modelFolder, const QString& buildFolder,
                           const Rename& rename = renamePath);

// Unpacks the package file `packagePath` and moves its model folder (named exactly `key`)
// into `buildFolder`, using a temporary folder "parlune_*" that is removed afterwards.
// Returns an empty string on success; on failure nothing in `buildFolder` changed.
QString unpack(const QString& packagePath, const QString& key, const QString& buildFolder);

}  // namespace model_package
