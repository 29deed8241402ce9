// Removing an installed model's package file or unpacked folder.
#pragma once

#include <QString>
#include <QStringList>

// Removes the file or folder at `path` when it lies directly inside one of `modelFolders`
// (symbolic links resolved). A path that no longer exists is passed over. Returns an empty
// text, or a sentence saying why nothing or not everything was removed.
QString remove_model_path(const QString& path, const QStringList& modelFolders);
