// A word-form lexicon given to training: the tags each form can take and their lemmas, from
// outside the treebank (for English, WordNet and a spelling word list). Optional.
#pragma once

#include <string>
#include <vector>

namespace parlune::detail {

struct LexiconEntry {
  std::string form;   // as written
  std::string tag;    // fine-grained tag (the treebank's XPOS, else its UPOS)
  std::string lemma;  // empty when the lexicon gives none
};

struct Lexicon {
  std::vector<LexiconEntry> entries;
  // ISO 639-1 code of the language being learnt, for what training knows of it besides the
  // treebank (common abbreviations); empty when not given.
  std::string lang;

  bool empty() const { return entries.empty(); }
  // Reads lines "form<TAB>tag[<TAB>lemma]"; blank lines and lines starting with '#' are
  // skipped. Throws Error naming the file and line on a malformed line or invalid UTF-8.
  static Lexicon read_file(const std::string& path);
};

}  // namespace parlune::detail
