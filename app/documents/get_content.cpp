/*
 * Chooses a reader for a document path by its lower-cased extension and turns every failure into a
 * DocumentContent with an error text instead of an exception. Plain text goes through
 * decodeTextBytes and then normalizeLineEnds. PDF and DOCX go to their converters with the
 * caller's ReadControl, whose stop request arrives here as a DocumentError.
 */
#include "documents/get_content.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

#include "documents/DOCXtoText.h"
#include "documents/DocumentError.h"
#include "documents/PDFtoText.h"
#include "documents/TextDecoding.h"
#include "helpers/FileIO.h"

namespace {

DocumentContent failure(const QString& prefix, const QString& description) {
  return DocumentContent{QString(), prefix + description, QString()};
}

DocumentContent readTextFile(const QString& path, const QString& encoding) {
  // Only two names are accepted, in any case. "utf-8-sig" drops a UTF-8 mark and lets
  // decodeTextBytes fall back to UTF-16 or a legacy encoding; "utf-8" keeps the mark and allows
  // UTF-8 alone.
  const bool dropMark = encoding.compare(QLatin1String("utf-8-sig"), Qt::CaseInsensitive) == 0;
  if (!dropMark && encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0)
    return failure(QStringLiteral("Error: "),
                   QStringLiteral("the text encoding \"%1\" is not supported").arg(encoding));
  // "utf-8-sig" reads what it can recognise; "utf-8" exactly UTF-8.
  DecodedText decoded = decodeTextBytes(readWholeFile(path, kMaxTextFileBytes), dropMark, !dropMark);
  // A decoding error is passed on unchanged and keeps its own prefix.
  if (!decoded.error.isEmpty()) return DocumentContent{QString(), decoded.error, QString()};
  return DocumentContent{normalizeLineEnds(std::move(decoded.text)), QString(),
                         decoded.encoding};
}

}  // namespace

const QStringList& documentExtensions() {
  // Built once, on the first call, and shared by all callers.
  static const QStringList extensions = {QStringLiteral(".txt"), QStringLiteral(".pdf"),
                                         QStringLiteral(".docx")};
  return extensions;
}

QString normalizeLineEnds(QString text) {
  // Text without a CR is returned without any replace pass.
  if (!text.contains(QLatin1Char('\r'))) return text;
  // CR LF is replaced first so that it becomes one LF rather than two: "a\r\nb\rc" gives
  // "a\nb\nc".
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

DocumentContent get_content(const QString& doc_path, const QString& encoding,
                            const ReadControl& control) {
  const QString suffix = FileIO::extension(doc_path).toLower();
  try {
    if (suffix == QLatin1String(".txt")) return readTextFile(doc_path, encoding);
    if (suffix == QLatin1String(".pdf"))
      return DocumentContent{convert_pdf_to_txt(doc_path, control), {}, {}};
    if (suffix == QLatin1String(".docx"))
      return DocumentContent{convert_docx_to_txt(doc_path, DocxLimits(), control), {}, {}};
    // An unknown extension gives all three fields empty, which the header counts as success with
    // no text.
    return DocumentContent{};
  } catch (const DocumentError& e) {
    return failure(QStringLiteral("Error: "), e.description());
  } catch (const std::bad_alloc&) {
    return failure(QStringLiteral("Error: "),
                   QStringLiteral("there is not enough memory to read \"%1\"").arg(doc_path));
  } catch (const std::exception& e) {
    return failure(QStringLiteral("Error: "), QString::fromLocal8Bit(e.what()));
  }
}
