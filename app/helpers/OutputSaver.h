// Saving the text of the output display to a file the user chose.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace output_saver {

// The text of `document` with paragraph and line separators as LF. Unlike
// QTextDocument::toPlainText() it keeps no-break spaces, so the saved file holds what
// the job produced.
QString plainText(const QTextDocument& document);

// The bytes of a saved display: `text` in UTF-8 without a byte-order mark and one line end
// added, every line end the platform's (CR LF on Windows, LF elsewhere).
QByteArray encode(const QString& text);

// Writes encode(text) to `path` through a temporary file that replaces `path` only once it
// is complete, so a failed save leaves the file that was there untouched. Returns an empty
// string on success, else the file layer's description of the failure.
QString save(const QString& path, const QString& text);

}  // namespace output_saver
