/*
 * Builds parlune tokens by hand and turns them into a TaggedText the way a text job records one.
 * The tokens are formatted with TokenFormatter in horizontal layout, and the same formatted items
 * go to a TaggedTextBuilder as one piece at offset 0, finished with the formatted text's length.
 */
#include "TaggedWords.h"

#include "jobs/TokenFormatter.h"

parlune::Token word(const std::string& text, const std::string& lemma, const std::string& pos,
                    const std::string& tag, bool sentenceStart, const std::string& morph) {
  parlune::Token token;
  token.text = text;
  token.lemma = lemma;
  token.pos = pos;
  token.tag = tag;
  token.morph = morph;
  token.space_after = true;
  token.sent_start = sentenceStart;
  return token;
}

parlune::Token firstOf(parlune::Token token, const std::string& written, unsigned words) {
  token.mwt_text = written;
  token.mwt_words = words;
  return token;
}

TaggedTextPtr taggedText(const std::vector<parlune::Token>& tokens, QString* output,
                         const QStringList& order, const std::string& lang) {
  const TokenFormatter formatter(order, "horizontal");
  std::vector<FormattedItem> items;
  const QString text = formatter.format(tokens, &items);
  TaggedTextBuilder builder("test_model", lang);
  builder.addPiece(tokens, items, 0);
  if (output) *output = text;
  return builder.finish(text.size());
}
