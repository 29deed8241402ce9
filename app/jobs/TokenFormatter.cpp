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

QString TokenFormatter::format(const std::vector<parlune::Token>& tokens) const {
  const QChar fieldSep = horizontal_ ? QLatin1Char('_') : QLatin1Char('\t');
  QString out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i) out += tokenSeparator();
    for (size_t k = 0; k < fields_.size(); ++k) {
      if (k) out += fieldSep;
      const parlune::Token& token = tokens[i];
      switch (fields_[k]) {
        case Field::Text:
          out += QString::fromStdString(token.text);
          break;
        case Field::Lemma:
          out += QString::fromStdString(token.lemma);
          break;
        case Field::Pos:
          out += QString::fromStdString(token.pos);
          break;
        case Field::Tag:
          out += QString::fromStdString(token.tag);
          break;
      }
    }
  }
  return out;
}
