/*
 * Computes a tagged text's figures in one pass over its words, then lays them out as a table with
 * a header row and renders that as tab-separated text or CSV. During the pass, each new label gets
 * a PosCount in order of first appearance, plus a lemma-count map at the same index. After the
 * pass, shares are computed and lemma keys resolved and merged. Each part's list is sorted and cut
 * to topLemmas. Only then are the parts sorted, since sorting earlier would break the shared
 * indexes.
 */
#include "analysis/TextStatistics.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Fixed four decimals: 0.5 gives "0.5000".
QString ratio(double value) { return QString::number(value, 'f', 4); }

template <typename T>
void sortByCount(std::vector<T>& rows, QString T::*name) {
  // Higher count first; equal counts go by the name field's QString order, so the output does not
  // depend on hash iteration order.
  std::sort(rows.begin(), rows.end(), [name](const T& a, const T& b) {
    if (a.count != b.count) return a.count > b.count;
    return a.*name < b.*name;
  });
}

}  // namespace

TextStatistics textStatistics(const TaggedText& text, int topLemmas) {
  TextStatistics s;
  s.universalLabels = text.universalLabels();
  std::unordered_map<quint32, std::size_t> partOf;               // label index → parts
  std::vector<std::unordered_map<quint32, qint64>> lemmaCounts;  // per part: lemma → count
  // A form index is looked at once. The QSet then merges forms that differ only in case, so "The"
  // and "the" are one type.
  std::unordered_set<quint32> countedForms;
  QSet<QString> types;
  for (const TaggedWord& word : text.words()) {
    ++s.tokens;
    if (word.sentenceStart) ++s.sentences;
    // Punctuation is left out of words and types, but still counts as a token and under its part.
    if (word.category != PosCategory::Punctuation) {
      ++s.words;
      if (word.content) ++s.contentWords;
      if (countedForms.insert(word.form).second)
        types.insert(text.string(word.form).toLower());
    }
    // A label's first appearance fixes its index into both s.parts and lemmaCounts.
    auto [part, added] = partOf.try_emplace(word.label, s.parts.size());
    if (added) {
      s.parts.push_back({text.string(word.label), word.category, 0, 0, {}});
      lemmaCounts.emplace_back();
    }
    ++s.parts[part->second].count;
    // A word without a lemma counts under its form, marked by the top bit.
    const quint32 key = word.lemma ? word.lemma : (word.form | 0x80000000u);
    ++lemmaCounts[part->second][key];
  }
  s.types = types.size();
  // With no words, both ratios stay 0 instead of dividing by zero.
  if (s.words) {
    s.typeTokenRatio = double(s.types) / s.words;
    s.lexicalDensity = double(s.contentWords) / s.words;
  }
  for (std::size_t p = 0; p < s.parts.size(); ++p) {
    PosCount& part = s.parts[p];
    // tokens is nonzero here, because a part exists only after one of its words was counted.
    part.share = double(part.count) / s.tokens;
    QHash<QString, qint64> merged;  // a form in lower case may be another word's lemma
    for (const auto& [key, count] : lemmaCounts[p]) {
      // Flagged keys are forms, lowered: a lemma "run" and a lemma-less "Run" both become "run"
      // and add up.
      const QString lemma = key & 0x80000000u ? text.string(key & 0x7FFFFFFFu).toLower()
                                              : text.string(key);
      merged[lemma] += count;
    }
    for (auto it = merged.cbegin(); it != merged.cend(); ++it)
      part.lemmas.push_back({it.key(), it.value()});
    sortByCount(part.lemmas, &LemmaCount::lemma);
    // A topLemmas of 0 empties the list; a negative one converts to a huge size_t and keeps every
    // lemma.
    if (part.lemmas.size() > std::size_t(topLemmas)) part.lemmas.resize(topLemmas);
  }
  sortByCount(s.parts, &PosCount::label);
  return s;
}

// Rows come in fixed order: the header, seven figure rows, a row for each part, then each part's
// lemmas in part order. A lemma's share is of its own part, so 3 of 12 nouns gives 0.2500.
std::vector<QStringList> statisticsRows(const TextStatistics& s) {
  const QString figures = QStringLiteral("Figures");
  std::vector<QStringList> rows = {
      {QStringLiteral("Section"), QStringLiteral("Item"), QStringLiteral("Part of speech"),
       QStringLiteral("Count"), QStringLiteral("Share")},
      {figures, QStringLiteral("Tokens"), QString(), QString::number(s.tokens), QString()},
      {figures, QStringLiteral("Words"), QString(), QString::number(s.words), QString()},
      {figures, QStringLiteral("Sentences"), QString(), QString::number(s.sentences), QString()},
      {figures, QStringLiteral("Types"), QString(), QString::number(s.types), QString()},
      {figures, QStringLiteral("Content words"), QString(), QString::number(s.contentWords),
       QString()},
      {figures, QStringLiteral("Type/token ratio"), QString(), QString(), ratio(s.typeTokenRatio)},
      {figures, QStringLiteral("Lexical density"), QString(), QString(), ratio(s.lexicalDensity)}};
  for (const PosCount& part : s.parts)
    rows.push_back({QStringLiteral("Parts of speech"), QString(), part.label,
                    QString::number(part.count), ratio(part.share)});
  for (const PosCount& part : s.parts)
    for (const LemmaCount& lemma : part.lemmas)
      rows.push_back({QStringLiteral("Lemmas"), lemma.lemma, part.label,
                      QString::number(lemma.count), ratio(double(lemma.count) / part.count)});
  return rows;
}

QString statisticsTabbed(const TextStatistics& statistics) {
  QStringList lines;
  // Tabs and line breaks inside a field become blanks, so each row stays on one line with its
  // columns in place.
  for (QStringList row : statisticsRows(statistics)) {
    for (QString& field : row)
      for (QChar& c : field)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
          c = QLatin1Char(' ');
    lines << row.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n'));
}

QString statisticsCsv(const TextStatistics& statistics) {
  QStringList lines;
  for (QStringList row : statisticsRows(statistics)) {
    for (QString& field : row) {
      // Only a field with a comma, quote or line break is quoted, so a"b becomes "a""b"; tabs are
      // left unquoted.
      if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
          field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
      }
    }
    lines << row.join(QLatin1Char(','));
  }
  return lines.join(QLatin1Char('\n'));
}
