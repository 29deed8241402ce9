#include "documents/PDFtoText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <QFile>
#include <memory>
#include <mutex>

#include "documents/DocumentError.h"

namespace {

// Poppler prints its complaints about damaged files to stderr; they are of no use here.
void silencePoppler() {
  static std::once_flag once;
  std::call_once(
      once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

QString fromUstring(const poppler::ustring& text) {
  const poppler::byte_array utf8 = text.to_utf8();
  return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

// The Latin ligature characters that PDF fonts often carry (U+FB00 to U+FB06) as the letters
// they stand for, so that "ﬁles" is tagged as "files".
void expandLigatures(QString& text) {
  static const char* const letters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  for (int i = text.size() - 1; i >= 0; --i) {
    const ushort c = text[i].unicode();
    if (c >= 0xFB00 && c <= 0xFB06) text.replace(i, 1, QLatin1String(letters[c - 0xFB00]));
  }
}

}  // namespace

QString convert_pdf_to_txt(const QString& path, const ReadControl& control) {
  checkReadableFile(path);
  silencePoppler();
  const QByteArray nativePath = QFile::encodeName(path);
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_file(std::string(nativePath.constData(), nativePath.size())));
  if (!doc)
    throw DocumentError(QStringLiteral("\"%1\" cannot be read as a PDF document: it is damaged "
                                       "or not a PDF file")
                            .arg(path));
  if (doc->is_locked())
    throw DocumentError(
        QStringLiteral("the PDF document \"%1\" is protected by a password").arg(path));
  if (!doc->has_permission(poppler::perm_copy))
    throw DocumentError(
        QStringLiteral("the PDF document \"%1\" does not permit copying its text").arg(path));

  QString text;
  bool anyText = false;
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    control.checkStop();
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page)
      throw DocumentError(
          QStringLiteral("page %1 of the PDF document \"%2\" cannot be read").arg(i + 1).arg(path));
    // Reading order: columns one after the other, no blanks added to lay the text out.
    QString pageText =
        fromUstring(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
    // Pages follow each other on new lines, without the form feed poppler ends a page with.
    while (pageText.endsWith(QLatin1Char('\f')) || pageText.endsWith(QLatin1Char('\n')))
      pageText.chop(1);
    anyText = anyText || !pageText.trimmed().isEmpty();
    if (i > 0) text += QLatin1Char('\n');
    text += pageText;
    control.report(double(i + 1) / pages);
  }
  if (pages > 0 && !anyText)
    throw DocumentError(QStringLiteral("the PDF has no text layer: scanned pages need OCR first"));
  expandLigatures(text);
  return text;
}
