#include "documents/PDFtoText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <QFile>
#include <memory>
#include <mutex>
#include <vector>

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

// The text of a page in reading order (the columns of a page one after the other), built from
// poppler's words: words of one line joined by their blanks, lines by line feeds, and an empty
// line where the text jumps to a new column or leaves a gap of more than a line. Poppler's own
// plain-text output is not used: it joins words hyphenated at line ends whether or not the
// hyphen belongs to the word ("well-" / "known" becomes "wellknown").
QString pageText(const poppler::page& page) {
  const std::vector<poppler::text_box> words = page.text_list();
  QString text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      const poppler::rectf before = words[i - 1].bbox(), box = words[i].bbox();
      const double middle = box.y() + box.height() / 2;
      const bool sameLine =
          box.x() >= before.x() && middle >= before.y() && middle <= before.bottom();
      if (sameLine) {
        if (words[i - 1].has_space_after()) text += QLatin1Char(' ');
      } else {
        text += QLatin1Char('\n');
        if (box.y() < before.y() - before.height() || box.y() > before.bottom() + before.height())
          text += QLatin1Char('\n');
      }
    }
    text += fromUstring(words[i].text());
  }
  return text;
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
    // Pages follow each other on new lines.
    const QString words = pageText(*page);
    anyText = anyText || !words.trimmed().isEmpty();
    if (i > 0) text += QLatin1Char('\n');
    text += words;
    control.report(double(i + 1) / pages);
  }
  if (pages > 0 && !anyText)
    throw DocumentError(QStringLiteral("the PDF has no text layer: scanned pages need OCR first"));
  expandLigatures(text);
  return text;
}
