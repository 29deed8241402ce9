#include "helpers/NaturalSort.h"

#include <algorithm>
#include <vector>

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Alternating pieces: text (lower-cased), digits, text, ...; always starts with text.
std::vector<QString> naturalKey(const QString& s) {
  std::vector<QString> pieces;
  int pos = 0;
  bool digits = false;
  do {
    const int start = pos;
    while (pos < s.size() && isAsciiDigit(s[pos]) == digits) ++pos;
    QString piece = s.mid(start, pos - start);
    pieces.push_back(digits ? piece : piece.toLower());
    digits = !digits;
  } while (pos < s.size());
  return pieces;
}

// Digit runs by value, whatever their length: leading zeros dropped, then length, then digits.
int compareNumbers(const QString& a, const QString& b) {
  auto significant = [](const QString& s) {
    int i = 0;
    while (i < s.size() - 1 && s[i] == QLatin1Char('0')) ++i;
    return QStringView(s).mid(i);
  };
  const QStringView x = significant(a), y = significant(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

int compareKeys(const std::vector<QString>& a, const std::vector<QString>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    const int c = (k % 2) ? compareNumbers(a[k], b[k]) : a[k].compare(b[k]);
    if (c != 0) return c;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool naturalLess(const QString& a, const QString& b) {
  return compareKeys(naturalKey(a), naturalKey(b)) < 0;
}

QStringList naturalSorted(QStringList items) {
  std::vector<std::pair<std::vector<QString>, QString>> keyed;
  keyed.reserve(items.size());
  for (QString& item : items) keyed.emplace_back(naturalKey(item), std::move(item));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
    return compareKeys(x.first, y.first) < 0;
  });
  QStringList sorted;
  sorted.reserve(static_cast<int>(keyed.size()));
  for (auto& entry : keyed) sorted << std::move(entry.second);
  return sorted;
}
