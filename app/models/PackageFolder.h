// Putting a model package file into the package folder without ever leaving a partial one.
#pragma once

#include <QString>

// Moves `from` to `to` in one step, replacing a file there; an empty text or the problem.
QString move_into_place(const QString& from, const QString& to);

// Copies `source` into `packageFolder` as "<key>-py3-none-any.whl", through a temporary
// file beside it; an empty text or the problem. On failure nothing new is left behind.
QString copy_package_into(const QString& source, const QString& packageFolder, const QString& key);

// The temporary name in `packageFolder` under which the package of `key` is written first.
QString partial_package_path(const QString& packageFolder, const QString& key);
