// Multiword tokens: written tokens that hold several syntactic words, learnt from the range
// lines of a treebank. French "du" is "de" + "le" (words that do not spell the token and
// replace it), English "don't" is "do" + "n't" (words that spell it and cut it).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "tokenizer/clitic_rules.h"
#include "tokenizer/edge_filter.h"

namespace parlune::detail {

// Written token, lower-cased -> its words, lower-cased.
using MultiwordMap = std::map<std::string, std::vector<std::string>>;

// Limits of an entry, also what a model file may hold.
constexpr size_t kMaxMultiwordWords = 8;
constexpr size_t kMaxMultiwordBytes = 64;

struct LearntMultiwords {
  // The written forms that the sentences write as a range of words more often than as plain
  // words, each with its most frequent words.
  MultiwordMap tokens;
  // Clitics with an apostrophe ("'s", "n't") that, glued to a word, the sentences write as
  // the second word of a two-word range more often than as a word of their own: any word
  // the tokenizer splits them from makes a multiword token with them ("Obama's").
  std::vector<std::string> clitics;
  // Forms of `tokens` that the sentences write often both as a range and as one word
  // (French "des"): their context decides (MultiwordChoice).
  std::vector<std::string> ambiguous;
  // Words ending in clitics, also unseen ones.
  LearntCliticRules clitic_rules;
};
// Deterministic.
LearntMultiwords learn_multiwords(const std::vector<ConlluSentence>& sentences);

// Appends `words` (lower-cased) to `doc` as the words of the multiword token `written`, whose
// lower-cased form is `lower`: the first marked with the written token. Words that spell the
// token are cut from it, keeping its case; other words take its case ("Du" -> "De" "le").
void push_multiword(std::string_view written, const std::string& lower,
                    const std::vector<std::string>& words, Doc& doc);

class MultiwordTable {
 public:
  MultiwordTable() = default;
  MultiwordTable(const MultiwordMap& entries, const std::vector<std::string>& clitics);

  bool empty() const { return words_.empty() && clitics_.empty(); }
  // Most words of an entry's written token and longest written token in bytes.
  size_t most_pieces() const { return most_pieces_; }
  size_t longest() const { return longest_; }

  // When `written` (valid UTF-8) is a multiword token, appends its words to `doc`
  // (push_multiword()) and returns true.
  bool push_words(std::string_view written, Doc& doc, std::string& scratch) const;
  // True when `piece` is one of the clitics, compared without case.
  bool is_clitic(std::string_view piece, std::string& scratch) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> words_;
  std::unordered_set<std::string> clitics_;
  EdgeFilter word_edges_, clitic_edges_;
  size_t most_pieces_ = 0, longest_ = 0, longest_clitic_ = 0;
};

}  // namespace parlune::detail
