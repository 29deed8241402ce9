#include "documents/Hyphenation.h"

#include <QStringList>

namespace {

constexpr char16_t kSoftHyphen = 0x00AD;

bool isHyphen(QChar c) {
  return c == QLatin1Char('-') || c.unicode() == 0x2010 || c.unicode() == kSoftHyphen;
}

// A line that ends with a word and a hyphen (trailing blanks aside): the position of the
// hyphen and of the first character of the word, letters and digits with at least one letter
// ("i386-"). False for any other line.
bool endsHyphenated(const QString& line, int& hyphen, int& start) {
  hyphen = line.size() - 1;
  while (hyphen >= 0 && line[hyphen] == QLatin1Char(' ')) --hyphen;
  if (hyphen < 1 || !isHyphen(line[hyphen])) return false;
  start = hyphen;
  bool letter = false;
  while (start > 0 && line[start - 1].isLetterOrNumber()) {
    --start;
    letter = letter || line[start].isLetter();
  }
  return letter;
}

// The length of the word (letters) at the start of `line`.
int leadingWordLength(const QString& line) {
  int end = 0;
  while (end < line.size() && line[end].isLetter()) ++end;
  return end;
}

}  // namespace

QString joinHyphenatedWords(const QString& text, const KnowsWord& knows) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i + 1 < lines.size(); ++i) {
    int hyphen = 0, start = 0;
    if (!endsHyphenated(lines[i], hyphen, start)) continue;
    QString& next = lines[i + 1];
    const int tailLength = leadingWordLength(next);
    if (tailLength == 0) continue;
    const QString head = lines[i].mid(start, hyphen - start), tail = next.left(tailLength);
    // A soft hyphen only marks where a word may break. A hard one before a word in lower case
    // is taken for a break too, unless the hyphenated form is a known word ("e-mail"); before
    // a capital it belongs to the word ("Koma-Script").
    const bool dropHyphen = lines[i][hyphen].unicode() == kSoftHyphen ||
                            (tail[0].isLower() && !knows(head + QLatin1Char('-') + tail));
    lines[i].truncate(dropHyphen ? hyphen : hyphen + 1);
    if (!dropHyphen) lines[i][hyphen] = QLatin1Char('-');
    // The rest of the word moves up with what sticks to it ("ßen;"); what follows a blank
    // stays on the next line, and a line left empty goes.
    int rest = tailLength;
    while (rest < next.size() && next[rest] != QLatin1Char(' ')) ++rest;
    lines[i] += next.left(rest);
    while (rest < next.size() && next[rest] == QLatin1Char(' ')) ++rest;
    if (rest == next.size())
      lines.removeAt(i + 1);
    else
      next.remove(0, rest);
  }
  return lines.join(QLatin1Char('\n'));
}
