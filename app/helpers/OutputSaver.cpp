/*
 * Turns the output display into a file. plainText flattens the document's separators to LF, encode
 * applies platform line ends and UTF-8, and save writes the bytes through QSaveFile.
 */
#include "helpers/OutputSaver.h"

#include <QSaveFile>
#include <QTextDocument>

#include "helpers/LineSeparator.h"

namespace output_saver {

QString plainText(const QTextDocument& document) {
  QString text = document.toRawText();
  // toRawText keeps Qt's internal separator characters; each one is replaced by LF in place.
  for (QChar& c : text) {
    switch (c.unicode()) {
      case QChar::ParagraphSeparator:
      case QChar::LineSeparator:
      case 0xfdd0:  // start of a frame
      case 0xfdd1:  // end of a frame
        c = QLatin1Char('\n');
        break;
      default:
        break;
    }
  }
  return text;
}

QByteArray encode(const QString& text) {
  QString lines = text;
  // On Windows, "a\nb" becomes "a\r\nb" here and then "a\r\nb\r\n" with the added line end.
  if (lineSeparator() != QLatin1String("\n")) lines.replace(QLatin1Char('\n'), lineSeparator());
  return (lines + lineSeparator()).toUtf8();
}

QString save(const QString& path, const QString& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  const QByteArray bytes = encode(text);
  if (file.write(bytes) != bytes.size()) {
    const QString error = file.errorString();
    // cancelWriting keeps the partial temporary file from ever replacing `path`.
    file.cancelWriting();
    return error;
  }
  if (!file.commit()) return file.errorString();
  return QString();
}

}  // namespace output_saver
