// The user's unpacked copies of system models: a model package of the system model folder
// (installed for all users, read-only) is unpacked into the user's build folder on first use,
// like any package. A hidden note beside the unpacked folder remembers the package it came
// from, so the copy goes once that package is removed or replaced.
#pragma once

#include <QString>
#include <QStringList>

namespace system_models {

// The name of the note of `key` in the build folder: ".<key>.system".
QString noteName(const QString& key);

// After `packagePath` was unpacked into `buildFolder` as the model `key`: when the package
// lies in `systemFolder`, notes its name, size and times; otherwise drops an older note of
// the key (the folder now holds the user's own copy).
void noteUnpacked(const QString& packagePath, const QString& key, const QString& buildFolder,
                  const QString& systemFolder);

// Removes the unpacked folders of `buildFolder` whose note names a package that is no longer
// in `systemFolder`, or not the same file (an upgrade), with their notes; also notes whose
// folder is gone. Returns the keys whose folders were removed.
QStringList forgetWithdrawn(const QString& buildFolder, const QString& systemFolder);

}  // namespace system_models
