// Short English explanations of part-of-speech labels.
#include <algorithm>
#include <iterator>

#include "model/glossary.h"
#include "parlune/nlp.h"

namespace parlune {
namespace {

struct Entry {
  std::string_view label;
  std::string_view explanation;
};

// Sorted by label (byte order) for binary search.
constexpr Entry kGlossary[] = {
    {"#", "symbol, number sign"},
    {"$", "symbol, currency sign"},
    {"''", "closing quotation mark"},
    {",", "punctuation mark, comma"},
    {"-LRB-", "left round bracket"},
    {"-RRB-", "right round bracket"},
    {".", "punctuation mark, sentence closer"},
    {":", "punctuation mark, colon or ellipsis"},
    {"ADD", "address (e-mail or web address)"},
    {"ADJ", "adjective"},
    {"ADP", "adposition"},
    {"ADV", "adverb"},
    {"AFX", "affix (a prefix written apart)"},
    {"AUX", "auxiliary"},
    {"CC", "conjunction, coordinating"},
    {"CCONJ", "coordinating conjunction"},
    {"CD", "cardinal number"},
    {"CONJ", "conjunction"},
    {"DET", "determiner"},
    {"DT", "determiner"},
    {"EX", "existential there"},
    {"FW", "foreign word"},
    {"GW", "goes with (part of a word split by a blank)"},
    {"HYPH", "punctuation mark, hyphen"},
    {"IN", "conjunction, subordinating or preposition"},
    {"INTJ", "interjection"},
    {"JJ", "adjective"},
    {"JJR", "adjective, comparative"},
    {"JJS", "adjective, superlative"},
    {"LS", "list item marker"},
    {"MD", "verb, modal auxiliary"},
    {"NFP", "non-final punctuation (superfluous punctuation, emoticons)"},
    {"NN", "noun, singular or mass"},
    {"NNP", "noun, proper singular"},
    {"NNPS", "noun, proper plural"},
    {"NNS", "noun, plural"},
    {"NOUN", "noun"},
    {"NUM", "numeral"},
    {"PART", "particle"},
    {"PDT", "predeterminer"},
    {"POS", "possessive ending"},
    {"PRON", "pronoun"},
    {"PROPN", "proper noun"},
    {"PRP", "pronoun, personal"},
    {"PRP$", "pronoun, possessive"},
    {"PUNCT", "punctuation"},
    {"RB", "adverb"},
    {"RBR", "adverb, comparative"},
    {"RBS", "adverb, superlative"},
    {"RP", "adverb, particle"},
    {"SCONJ", "subordinating conjunction"},
    {"SP", "white space"},
    {"SPACE", "white space"},
    {"SYM", "symbol"},
    {"TO", "infinitival \"to\""},
    {"UH", "interjection"},
    {"VB", "verb, base form"},
    {"VBD", "verb, past tense"},
    {"VBG", "verb, gerund or present participle"},
    {"VBN", "verb, past participle"},
    {"VBP", "verb, non-3rd person singular present"},
    {"VBZ", "verb, 3rd person singular present"},
    {"VERB", "verb"},
    {"WDT", "wh-determiner"},
    {"WP", "wh-pronoun, personal"},
    {"WP$", "wh-pronoun, possessive"},
    {"WRB", "wh-adverb"},
    {"X", "other"},
    {"XX", "unknown word (typo or unclear)"},
    {"_SP", "white space"},
    {"``", "opening quotation mark"},
};

}  // namespace

std::optional<std::string> explain(std::string_view label) {
  auto it = std::lower_bound(std::begin(kGlossary), std::end(kGlossary), label,
                             [](const Entry& e, std::string_view l) { return e.label < l; });
  if (it == std::end(kGlossary) || it->label != label) return std::nullopt;
  return std::string(it->explanation);
}

std::vector<std::string_view> detail::glossary_labels() {
  std::vector<std::string_view> labels;
  for (const Entry& e : kGlossary) labels.push_back(e.label);
  return labels;
}

}  // namespace parlune
