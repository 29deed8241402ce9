/*
 * Builds the compact per-word record of a tagged text and finds the item under a character
 * position. TaggedTextBuilder interns each token's string fields into the text's string table,
 * where index 0 is fixed to the empty string. It caches a category per pos/tag pair and appends
 * words and items piece by piece. finish() then picks whether words count under Universal POS or
 * model tags, hands over the TaggedText and resets the builder for reuse. itemAt relies on items_
 * being sorted by start and not overlapping.
 */
#include "analysis/TaggedText.h"

#include <algorithm>

namespace {

// A token is white space by its SPACE pos or _SP tag, or when every character is a blank, tab or
// line break. An empty text also counts, since all_of holds on an empty range.
bool isWhiteSpace(const parlune::Token& token) {
  if (token.pos == "SPACE" || token.tag == "_SP") return true;
  return std::all_of(token.text.begin(), token.text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Content test for words with no Universal POS, applied to the category derived from the model's
// tag.
bool isContentCategory(PosCategory category) {
  return category == PosCategory::Noun || category == PosCategory::ProperNoun ||
         category == PosCategory::Verb || category == PosCategory::Adjective ||
         category == PosCategory::Adverb;
}

}  // namespace

// upper_bound finds the first item starting after position, so only the one before it can hold it.
// For example, with items at 0 (length 3) and 5, position 4 lands on the first item, 4 < 3 fails,
// and the result is null.
const TaggedItem* TaggedText::itemAt(qsizetype position) const {
  auto after = std::upper_bound(items_.begin(), items_.end(), position,
                                [](qsizetype p, const TaggedItem& item) { return p < item.start; });
  if (after == items_.begin()) return nullptr;
  const TaggedItem& item = *(after - 1);
  return position < item.start + item.length ? &item : nullptr;
}

TaggedTextBuilder::TaggedTextBuilder(const QString& modelName, const std::string& lang)
    : lang_(lang), text_(std::make_unique<TaggedText>()) {
  text_->modelName_ = modelName;
  // Index 0 is reserved for the empty string, matching the empty QString that strings_ starts
  // with, so an empty lemma or pos interns to 0.
  index_.emplace(std::string(), 0);
}

quint32 TaggedTextBuilder::intern(const std::string& value) {
  // Duplicate strings share one index; a new string's index is the table size before its push.
  auto [it, added] = index_.try_emplace(value, static_cast<quint32>(text_->strings_.size()));
  if (added) text_->strings_.push_back(QString::fromStdString(value));
  return it->second;
}

PosCategory TaggedTextBuilder::categoryOf(quint32 pos, quint32 tag) {
  // Pos goes in the high 32 bits and tag in the low, so each pair has its own key.
  const quint64 key = (quint64(pos) << 32) | tag;
  auto it = categories_.find(key);
  if (it != categories_.end()) return it->second;
  // A nonzero pos means the token has a Universal POS, and that decides. Only otherwise is the
  // engine asked to explain the tag, a call the cache keeps from repeating.
  const PosCategory category =
      pos ? categoryOfUniversalPos(text_->strings_[pos].toStdString())
          : categoryOfTag(text_->strings_[tag].toStdString(), lang_);
  categories_.emplace(key, category);
  return category;
}

void TaggedTextBuilder::addPiece(const std::vector<parlune::Token>& tokens,
                                 const std::vector<FormattedItem>& items, qsizetype base) {
  bool pieceStart = true;
  for (const FormattedItem& item : items) {
    const auto firstWord = static_cast<qint32>(text_->words_.size());
    for (std::size_t i = item.firstToken; i < item.firstToken + item.tokenCount; ++i) {
      const parlune::Token& token = tokens[i];
      if (isWhiteSpace(token)) continue;
      TaggedWord word;
      word.form = intern(token.text);
      word.lemma = intern(token.lemma);
      word.pos = intern(token.pos);
      word.tag = intern(token.tag);
      word.morph = intern(token.morph);
      word.category = categoryOf(word.pos, word.tag);
      word.content = word.pos ? isContentUniversalPos(token.pos) : isContentCategory(word.category);
      // The first non-space word of each piece starts a sentence even when the engine does not
      // mark one.
      word.sentenceStart = token.sent_start || pieceStart;
      pieceStart = false;
      anyPos_ = anyPos_ || word.pos;
      text_->words_.push_back(word);
    }
    const auto wordCount = static_cast<qint32>(text_->words_.size()) - firstWord;
    // Items holding only white space get no entry, so itemAt returns null over them.
    if (wordCount > 0)
      text_->items_.push_back({static_cast<qint32>(base + item.start),
                               static_cast<qint32>(item.length), firstWord, wordCount});
  }
}

std::shared_ptr<const TaggedText> TaggedTextBuilder::finish(qsizetype textLength) {
  text_->textLength_ = textLength;
  text_->universal_ = anyPos_;
  // A single token with a Universal POS makes every word count under its pos, even words whose pos
  // is 0, so labels never mix pos and tag.
  for (TaggedWord& word : text_->words_) word.label = anyPos_ ? word.pos : word.tag;
  std::shared_ptr<const TaggedText> done(std::move(text_));
  // Back to the constructor's state, keeping the model name, so the next text shares nothing with
  // the one returned.
  text_ = std::make_unique<TaggedText>();
  text_->modelName_ = done->modelName_;
  index_.clear();
  index_.emplace(std::string(), 0);
  categories_.clear();
  anyPos_ = false;
  return done;
}
