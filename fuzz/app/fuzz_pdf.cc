// Fuzzes the PDF reader. The first byte chooses the input: odd, a whole PDF document for
// poppler and the page layout; even, words of a page for the page layout alone, each from 26
// bytes (rotation, blank-after flag, four 16-bit box coordinates, font size, three letters
// with their glyph offsets). Failures must be DocumentError; the layout keeps every letter.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "documents/DocumentError.h"
#include "documents/PDFtoText.h"
#include "documents/PdfPageLayout.h"

namespace {

int number(const uint8_t* p) { return p[0] | p[1] << 8; }

void layoutWords(const uint8_t* data, size_t size) {
  constexpr size_t kWordBytes = 26;
  std::vector<PageWord> words;
  qsizetype letters = 0;
  for (size_t at = 0; at + kWordBytes <= size; at += kWordBytes) {
    const uint8_t* p = data + at;
    PageWord word;
    word.rotation = p[0] & 3;
    word.spaceAfter = p[1] & 1;
    const double x = number(p + 2) - 1000, y = number(p + 4) - 1000;
    word.box = {x, y, x + number(p + 6) / 64.0, y + number(p + 8) / 64.0};
    word.fontSize = p[10] / 4.0;
    double glyphX = x;
    for (int k = 0; k < 3; ++k) {
      const uint8_t letter = p[11 + k * 5];
      word.text += QChar(letter < 32 ? 'a' + letter % 26 : letter);
      const double width = number(p + 12 + k * 5) / 256.0;
      const double gap = static_cast<int8_t>(p[14 + k * 5]) / 8.0;
      word.glyphs.push_back({glyphX + gap, y, glyphX + gap + width, word.box.y1});
      glyphX += gap + width;
    }
    if (p[15] & 0x80) word.glyphs.clear();
    letters += word.text.size();
    words.push_back(std::move(word));
  }
  const QString text = layoutPageText(words);
  qsizetype kept = 0;
  for (const QChar c : text) kept += (c != QLatin1Char(' ') && c != QLatin1Char('\n')) ? 1 : 0;
  qsizetype blanksIn = 0;
  for (const PageWord& word : words)
    for (const QChar c : word.text) blanksIn += (c == QLatin1Char(' ')) ? 1 : 0;
  if (kept != letters - blanksIn) __builtin_trap();  // no letter lost or made up
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    try {
      convert_pdf_data_to_txt(QByteArray(reinterpret_cast<const char*>(data + 1),
                                         static_cast<int>(size - 1)));
    } catch (const DocumentError&) {
    }
  } else {
    layoutWords(data + 1, size - 1);
  }
  return 0;
}
