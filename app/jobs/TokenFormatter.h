// How a job writes tagged tokens: which fields in which order, and the layout.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "parlune/nlp.h"

// Where a formatted item lies in the text format() returned, and the tokens it shows.
struct FormattedItem {
  qsizetype start = 0;
  qsizetype length = 0;
  std::size_t firstToken = 0;
  std::size_t tokenCount = 0;
};

class TokenFormatter {
 public:
  // `displayOrder`: component keys "text", "pos", "tag", "lemma" (other keys give the surface
  // text). `displayFormat`: "horizontal", or anything else for vertical.
  TokenFormatter(const QStringList& displayOrder, const QString& displayFormat);

  // Horizontal: the fields of a token joined by "_", the tokens by " ". Vertical: fields joined
  // by a tab, tokens by "\n". Nothing before the first or after the last token, nothing
  // escaped; an empty field keeps its separators. The words of a multiword token are tokens
  // of their own when they spell it ("do" "n't"); otherwise the token as written is one item
  // whose other fields join its words' fields with "+" ("du_ADP+DET").
  // With `items`, each item's place in the result is appended to it.
  QString format(const std::vector<parlune::Token>& tokens,
                 std::vector<FormattedItem>* items = nullptr) const;
  // What stands between two tokens: " " or "\n".
  QChar tokenSeparator() const { return horizontal_ ? QLatin1Char(' ') : QLatin1Char('\n'); }

 private:
  enum class Field { Text, Lemma, Pos, Tag };
  static const std::string& field(const parlune::Token& token, Field f);
  // Appends the item of tokens[first, first + count) written as `written`.
  void appendItem(QString& out, const std::vector<parlune::Token>& tokens, std::size_t first,
                  std::size_t count, const std::string& written) const;
  std::vector<Field> fields_;
  bool horizontal_;
};
