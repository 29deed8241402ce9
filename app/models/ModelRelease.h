// What the model release offers: the compatibility table, the package sizes and the
// download address of a model key.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "models/ModelKey.h"

namespace model_release {

// "<major>.<minor>.0" of a version "<major>.<minor>.<patch>"; empty when `engineVersion`
// is not three dot-separated whole numbers.
QString offered_version(const QString& engineVersion);

// The model names that the compatibility table at `path` offers for the major and minor
// version of `engineVersion`: those of the first member under "spacy" (in file order) whose
// name is a version with the same major and minor numbers. Empty when the file is missing
// or broken or offers nothing for this version.
QStringList release_models(const QString& path, const QString& engineVersion);

// Package file name -> size in bytes, from `model_sizes.json` at `path`; empty when the file
// is missing or broken. Members that are no whole non-negative number are left out.
QMap<QString, qint64> read_model_sizes(const QString& path);

// The model release base address: PARLUNE_MODEL_BASE_URL when set, else the address the
// application was built with; a missing final "/" is added.
QString base_address();

// The base address followed by "<key>/<key>-py3-none-any.whl".
QUrl download_address(const ModelKey& key);

}  // namespace model_release
