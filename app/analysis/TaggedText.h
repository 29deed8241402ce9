// What a text job learned about each word of its result, kept compactly beside the output
// text: the fields of every word and where each output item lies in that text.
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/PosCategory.h"
#include "jobs/TokenFormatter.h"
#include "parlune/nlp.h"

// One syntactic word (white-space tokens are left out). The fields are indexes into
// TaggedText::strings(); 0 is the empty string.
struct TaggedWord {
  quint32 form = 0;
  quint32 lemma = 0;
  quint32 pos = 0;    // Universal POS
  quint32 tag = 0;    // the model's own tag
  quint32 morph = 0;  // features
  quint32 label = 0;  // what the word counts under: its pos, else its tag
  PosCategory category = PosCategory::Other;
  bool content = false;        // a content word: noun, proper noun, verb, adjective, adverb
  bool sentenceStart = false;  // the first word of a sentence, or of a tagged piece of text
};

// One item of the output text: characters [start, start + length) of the result, showing
// words [firstWord, firstWord + wordCount) (more than one for "du_ADP+DET").
struct TaggedItem {
  qint32 start = 0;
  qint32 length = 0;
  qint32 firstWord = 0;
  qint32 wordCount = 0;
};

class TaggedText {
 public:
  const std::vector<TaggedWord>& words() const { return words_; }
  const std::vector<TaggedItem>& items() const { return items_; }
  const QString& string(quint32 index) const { return strings_[index]; }
  // The length of the output text the items lie in.
  qsizetype textLength() const { return textLength_; }
  // True when the words are counted under Universal POS labels; false when under the
  // model's tags, because the model gives no Universal POS.
  bool universalLabels() const { return universal_; }
  // The model the text was tagged with ("en_core_web_sm") and its language.
  const QString& modelName() const { return modelName_; }

  // The item that holds character `position` of the output text; null between items.
  const TaggedItem* itemAt(qsizetype position) const;

 private:
  friend class TaggedTextBuilder;
  std::vector<QString> strings_{QString()};
  std::vector<TaggedWord> words_;
  std::vector<TaggedItem> items_;
  qsizetype textLength_ = 0;
  bool universal_ = true;
  QString modelName_;
};

// Collects a TaggedText while a job formats its tokens (see tagLine's PieceTokens).
class TaggedTextBuilder {
 public:
  // `modelName` and `lang` from the model's ModelInfo.
  TaggedTextBuilder(const QString& modelName, const std::string& lang);

  // The tokens of one engine call and the items the formatter made of them, the items'
  // offsets counted from `base` in the output text.
  void addPiece(const std::vector<parlune::Token>& tokens,
                const std::vector<FormattedItem>& items, qsizetype base);
  // The finished record, for an output text of `textLength` characters; the builder is
  // empty afterwards.
  std::shared_ptr<const TaggedText> finish(qsizetype textLength);

 private:
  quint32 intern(const std::string& value);
  PosCategory categoryOf(quint32 pos, quint32 tag);

  std::string lang_;
  std::unique_ptr<TaggedText> text_;
  std::unordered_map<std::string, quint32> index_;
  std::unordered_map<quint64, PosCategory> categories_;  // by pos and tag index
  bool anyPos_ = false;
};

using TaggedTextPtr = std::shared_ptr<const TaggedText>;
Q_DECLARE_METATYPE(TaggedTextPtr)
