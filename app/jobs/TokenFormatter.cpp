/*
 * Turns engine tokens into the job's text output. The constructor maps the display keys to fields
 * once. format walks the tokens one written token at a time, using parlune::written_token, and
 * decides for each multiword token whether its words or its written form become the items.
 * appendItem writes each item's fields joined by the layout's separator, and format can also
 * record every item's position for callers that track words.
 */
#include "jobs/TokenFormatter.h"

TokenFormatter::TokenFormatter(const QStringList& displayOrder, const QString& displayFormat)
    : horizontal_(displayFormat == QLatin1String("horizontal")) {
  for (const QString& key : displayOrder) {
    if (key == QLatin1String("lemma"))
      fields_.push_back(Field::Lemma);
    else if (key == QLatin1String("pos"))
      fields_.push_back(Field::Pos);
    else if (key == QLatin1String("tag"))
      fields_.push_back(Field::Tag);
    else
      fields_.push_back(Field::Text);
  }
}

const std::string& TokenFormatter::field(const parlune::Token& token, Field f) {
  switch (f) {
    case Field::Lemma:
      return token.lemma;
    case Field::Pos:
      return token.pos;
    case Field::Tag:
      return token.tag;
    case Field::Text:
      break;
  }
  return token.text;
}

void TokenFormatter::appendItem(QString& out, const std::vector<parlune::Token>& tokens,
                                std::size_t first, std::size_t count,
                                const std::string& written) const {
  const QChar fieldSep = horizontal_ ? QLatin1Char('_') : QLatin1Char('\t');
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    if (k) out += fieldSep;
    // A merged item shows `written`, the token as written, rather than its words joined.
    if (fields_[k] == Field::Text) {
      out += QString::fromStdString(written);
      continue;
    }
    std::string joined;
    for (std::size_t w = first; w < first + count; ++w)
      joined.append(w > first ? "+" : "").append(field(tokens[w], fields_[k]));
    out += QString::fromStdString(joined);
  }
}

QString TokenFormatter::format(const std::vector<parlune::Token>& tokens,
                               std::vector<FormattedItem>* items) const {
  QString out;
  bool firstItem = true;
  for (std::size_t i = 0; i < tokens.size();) {
    // Gives the written form starting at token i and the number of tokens it covers; an ordinary
    // token covers 1.
    const auto [written, count] = parlune::written_token(tokens, i);
    std::string spelled;
    for (std::size_t w = i; w < i + count; ++w) spelled += tokens[w].text;
    // Words that spell their token are items of their own; others make one item.
    const bool oneItem = count > 1 && spelled != written;
    // A merged item steps by the whole count, so this loop runs only once for it.
    for (std::size_t w = i; w < i + count; w += oneItem ? count : 1) {
      if (!firstItem) out += tokenSeparator();
      firstItem = false;
      const qsizetype start = out.size();
      const std::size_t words = oneItem ? count : 1;
      appendItem(out, tokens, w, words, oneItem ? written : tokens[w].text);
      // start is taken after the separator, so the recorded span covers only the item itself.
      if (items) items->push_back({start, out.size() - start, w, words});
    }
    i += count;
  }
  return out;
}
