// Writing and copying files with the system's reason for a failure ("No space left on
// device", "Permission denied") and the path in every message.
#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace file_write {

// Writes all of `data` to `file`, which should be open unbuffered so that the system's
// reason reaches the error text; an empty text or that reason.
QString writeAll(QFileDevice& file, const QByteArray& data);

// The reason `file` gives for its last failure, never empty.
QString reasonOf(const QFileDevice& file);

// Copies the file `source` to `target`, replacing it; an empty text or a sentence naming the
// path that failed and why. A failed copy leaves no `target` behind.
QString copyFile(const QString& source, const QString& target);

// Creates the folder `path` with its missing parents; an empty text or a sentence naming
// the folder and why.
QString makeFolder(const QString& path);

// A size in bytes as decimal megabytes with one decimal ("5.0 MB").
QString megabytes(qint64 bytes);

}  // namespace file_write
