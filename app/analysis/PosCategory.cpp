/*
 * Maps part-of-speech labels to the coarse word classes the display colours words by, and each
 * class to its legend name and colours. Universal POS labels go through a fixed lookup table. A
 * model's own tags are classed by searching the engine's plain-language explanation of the tag for
 * a word-class name. The enum's order is both the legend order and the index into the colour
 * table, so posCategories, coloursOf and the enum must list the classes in the same order.
 */
#include "analysis/PosCategory.h"

#include <optional>
#include <string>
#include <utility>

#include "parlune/nlp.h"

// Built once, on the first call. Its order must match the enum, so that walking it follows the
// legend and the colour table alike.
const std::array<PosCategory, kPosCategoryCount>& posCategories() {
  static const std::array<PosCategory, kPosCategoryCount> all = {
      PosCategory::Noun,         PosCategory::ProperNoun,  PosCategory::Verb,
      PosCategory::Adjective,    PosCategory::Adverb,      PosCategory::Pronoun,
      PosCategory::Number,       PosCategory::FunctionWord, PosCategory::Punctuation,
      PosCategory::Other};
  return all;
}

// Linear search over fifteen pairs. Matching is exact and case-sensitive, so "noun" or "NOUN "
// falls to Other.
PosCategory categoryOfUniversalPos(std::string_view pos) {
  static const std::pair<std::string_view, PosCategory> table[] = {
      {"NOUN", PosCategory::Noun},          {"PROPN", PosCategory::ProperNoun},
      {"VERB", PosCategory::Verb},          {"AUX", PosCategory::Verb},
      {"ADJ", PosCategory::Adjective},      {"ADV", PosCategory::Adverb},
      {"PRON", PosCategory::Pronoun},       {"NUM", PosCategory::Number},
      {"DET", PosCategory::FunctionWord},   {"ADP", PosCategory::FunctionWord},
      {"CCONJ", PosCategory::FunctionWord}, {"SCONJ", PosCategory::FunctionWord},
      {"PART", PosCategory::FunctionWord},  {"PUNCT", PosCategory::Punctuation},
      {"SYM", PosCategory::Punctuation}};
  for (const auto& [label, category] : table)
    if (label == pos) return category;
  return PosCategory::Other;
}

PosCategory categoryOfTag(std::string_view tag, std::string_view lang) {
  // With no explanation for the tag in this language, the word stays in Other.
  const std::optional<std::string> explanation = parlune::explain(tag, lang);
  if (!explanation) return PosCategory::Other;
  // The word class is named in the explanation's first clause ("noun, singular or mass",
  // "auxiliary verb", "punctuation mark, comma"); the names that hold another come first
  // ("pronoun" and "proper noun" before "noun", "adverb" before "verb").
  std::string_view head = *explanation;
  // Cut at the first comma, semicolon or opening parenthesis. If there is none, find returns npos
  // and substr keeps the whole string.
  head = head.substr(0, head.find_first_of(",;("));
  // Searched in table order as substrings of the head, so the first name found wins: "personal
  // pronoun" hits "pronoun" before "noun", and "marker" stands before "verb", so a head naming
  // both is a function word.
  static const std::pair<std::string_view, PosCategory> names[] = {
      {"pronoun", PosCategory::Pronoun},       {"proper", PosCategory::ProperNoun},
      {"noun", PosCategory::Noun},             {"adverb", PosCategory::Adverb},
      {"marker", PosCategory::FunctionWord},   {"verb", PosCategory::Verb},
      {"auxiliary", PosCategory::Verb},        {"copula", PosCategory::Verb},
      {"participle", PosCategory::Verb},       {"infinitive", PosCategory::Verb},
      {"adjective", PosCategory::Adjective},   {"number", PosCategory::Number},
      {"numeral", PosCategory::Number},        {"cardinal", PosCategory::Number},
      {"punctuation", PosCategory::Punctuation}, {"symbol", PosCategory::Punctuation},
      {"comma", PosCategory::Punctuation},     {"dash", PosCategory::Punctuation},
      {"quotation", PosCategory::Punctuation}, {"bracket", PosCategory::Punctuation},
      {"ellipsis", PosCategory::Punctuation},  {"determiner", PosCategory::FunctionWord},
      {"article", PosCategory::FunctionWord},  {"preposition", PosCategory::FunctionWord},
      {"position", PosCategory::FunctionWord}, {"conjunction", PosCategory::FunctionWord},
      {"particle", PosCategory::FunctionWord}};
  for (const auto& [name, category] : names) {
    if (head.find(name) == std::string_view::npos) continue;
    // "noun, proper singular": a later clause makes the noun a proper one.
    if (category == PosCategory::Noun && explanation->find("proper") != std::string::npos)
      return PosCategory::ProperNoun;
    return category;
  }
  // A head naming none of these classes, such as "interjection", is Other.
  return PosCategory::Other;
}

// Exact labels only: AUX is not a content word here, although categoryOfUniversalPos counts it as
// a Verb.
bool isContentUniversalPos(std::string_view pos) {
  return pos == "NOUN" || pos == "PROPN" || pos == "VERB" || pos == "ADJ" || pos == "ADV";
}

// Indexed by the enum's value, so the rows must stay in enum order and number kPosCategoryCount.
// The category passed must be one of the ten enumerators.
const PosColours& coloursOf(PosCategory category) {
  // Okabe & Ito (2008), "Color Universal Design": sky blue, blue, vermillion, bluish green,
  // orange, reddish purple, yellow. Dark backgrounds take white text.
  static const PosColours table[kPosCategoryCount] = {
      {QStringLiteral("Nouns"), QColor(0x56, 0xB4, 0xE9), QColor(Qt::black)},
      {QStringLiteral("Proper nouns"), QColor(0x00, 0x72, 0xB2), QColor(Qt::white)},
      {QStringLiteral("Verbs"), QColor(0xD5, 0x5E, 0x00), QColor(Qt::white)},
      {QStringLiteral("Adjectives"), QColor(0x00, 0x9E, 0x73), QColor(Qt::white)},
      {QStringLiteral("Adverbs"), QColor(0xE6, 0x9F, 0x00), QColor(Qt::black)},
      {QStringLiteral("Pronouns"), QColor(0xCC, 0x79, 0xA7), QColor(Qt::black)},
      {QStringLiteral("Numbers"), QColor(0xF0, 0xE4, 0x42), QColor(Qt::black)},
      {QStringLiteral("Function words"), QColor(), QColor()},
      {QStringLiteral("Punctuation"), QColor(), QColor(0x80, 0x80, 0x80)},
      {QStringLiteral("Other"), QColor(), QColor(), true}};
  return table[static_cast<std::size_t>(category)];
}
