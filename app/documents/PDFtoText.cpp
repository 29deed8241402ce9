#include "documents/PDFtoText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <QFile>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "documents/DocumentError.h"
#include "documents/PdfPageLayout.h"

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

PageBox boxOf(const poppler::rectf& r) { return {r.x(), r.y(), r.right(), r.bottom()}; }

// The words of a page with the boxes of their glyphs, in poppler's reading order.
std::vector<PageWord> pageWords(const poppler::page& page) {
  std::vector<poppler::text_box> boxes = page.text_list(poppler::page::text_list_include_font);
  std::vector<PageWord> words;
  words.reserve(boxes.size());
  for (const poppler::text_box& box : boxes) {
    PageWord word;
    word.text = fromUstring(box.text());
    word.box = boxOf(box.bbox());
    word.spaceAfter = box.has_space_after();
    word.rotation = box.rotation();
    if (box.has_font_info()) word.fontSize = box.get_font_size();
    word.glyphs.reserve(static_cast<size_t>(word.text.size()));
    for (int i = 0; i < word.text.size(); ++i) {
      const poppler::rectf glyph = box.char_bbox(static_cast<size_t>(i));
      if (glyph.x() == 0 && glyph.y() == 0 && glyph.width() == 0 && glyph.height() == 0) {
        word.glyphs.clear();  // fewer glyphs than characters: their gaps are not known
        break;
      }
      word.glyphs.push_back(boxOf(glyph));
    }
    words.push_back(std::move(word));
  }
  return words;
}

// Characters that stand for no letter: private-use code points, the replacement character and
// control characters, which poppler gives for glyphs whose font maps them to nothing usable.
bool isUnmapped(uint c) {
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 || c == 0xFFFD ||
         (c < 0x20 && c != '\t' && c != '\n');
}

// Counts the characters of `text` that are not blanks, and those of them that are unmapped.
void countUnmapped(const QString& text, qint64& characters, qint64& unmapped) {
  for (const uint c : text.toUcs4()) {
    if (c == ' ' || c == '\n') continue;
    ++characters;
    if (isUnmapped(c)) ++unmapped;
  }
}

// The text of an opened document; `name` names it in messages.
QString documentText(std::unique_ptr<poppler::document> doc, const QString& name,
                     const ReadControl& control) {
  if (!doc)
    throw DocumentError(QStringLiteral("%1 cannot be read as a PDF document: it is damaged "
                                       "or not a PDF file")
                            .arg(name));
  if (doc->is_locked())
    throw DocumentError(QStringLiteral("the PDF document %1 is protected by a password").arg(name));
  if (!doc->has_permission(poppler::perm_copy))
    throw DocumentError(
        QStringLiteral("the PDF document %1 does not permit copying its text").arg(name));

  QString text;
  bool anyText = false;
  qint64 characters = 0, unmapped = 0;
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    control.checkStop();
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page)
      throw DocumentError(
          QStringLiteral("page %1 of the PDF document %2 cannot be read").arg(i + 1).arg(name));
    // Pages follow each other on new lines.
    const QString words = layoutPageText(pageWords(*page));
    anyText = anyText || !words.trimmed().isEmpty();
    countUnmapped(words, characters, unmapped);
    if (i > 0) text += QLatin1Char('\n');
    text += words;
    control.report(double(i + 1) / pages);
  }
  if (pages > 0 && !anyText)
    throw DocumentError(QStringLiteral("the PDF has no text layer: scanned pages need OCR first"));
  // Fonts without a map from glyphs to letters give codes that no one can read.
  if (unmapped * 2 > characters)
    throw DocumentError(QStringLiteral(
        "the PDF has no readable text layer: its fonts do not say which letters they show (%1% "
        "of its characters are unmapped or private-use codes), so, like scanned pages, it needs "
        "OCR first")
                            .arg(unmapped * 100 / std::max<qint64>(1, characters)));
  expandLigatures(text);
  return text;
}

}  // namespace

QString convert_pdf_to_txt(const QString& path, const ReadControl& control) {
  checkReadableFile(path);
  silencePoppler();
  const QByteArray nativePath = QFile::encodeName(path);
  return documentText(std::unique_ptr<poppler::document>(poppler::document::load_from_file(
                          std::string(nativePath.constData(), nativePath.size()))),
                      QStringLiteral("\"%1\"").arg(path), control);
}

QString convert_pdf_data_to_txt(const QByteArray& data) {
  silencePoppler();
  return documentText(std::unique_ptr<poppler::document>(
                          poppler::document::load_from_raw_data(data.constData(), data.size())),
                      QStringLiteral("in memory"), ReadControl());
}
