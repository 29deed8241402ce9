// The failure of a document reader, and the bounded whole-file read they share.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Thrown by the converters; `description` is a sentence for the user.
class DocumentError : public std::runtime_error {
 public:
  explicit DocumentError(const QString& description)
      : std::runtime_error(description.toStdString()), description_(description) {}
  const QString& description() const { return description_; }

 private:
  QString description_;
};

// Reads a regular file whole. Throws DocumentError when it is missing, a folder, unreadable
// or larger than `maxBytes`.
QByteArray readWholeFile(const QString& path, qint64 maxBytes);

// Throws DocumentError unless `path` names an existing regular file that can be opened.
void checkReadableFile(const QString& path);
