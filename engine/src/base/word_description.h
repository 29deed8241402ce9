// The description of each word of a text, computed once and read by every component that
// scores words: lower-cased form, affixes, shape and character classes, the neighbourhood
// (capitalised words around it, quotation marks), and the ambiguity and lexicon classes a
// tagger adds from its tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/key_table.h"

namespace parlune::detail {

// Hashes describing one word.
struct WordInfo {
  uint64_t lower = 0;  // lower-cased form
  uint64_t raw = 0;    // form as written
  uint64_t shape = 0;
  uint64_t prefix[3] = {};  // 1..3 characters
  uint64_t suffix[5] = {};  // 1..5 characters
  uint64_t amb = 0;         // ambiguity class: the tags the training data allows
  uint64_t amb_raw = 0;     // the same for the form as written
  uint64_t lex = 0;         // the tags an outside lexicon gives the lower-cased form
  unsigned flags = 0;
  unsigned capitals_near = 0;  // capitalised words among the three on each side
  unsigned quote = 0;          // for '"': 1 when it opens a quotation, 2 when it closes one
};

// Fills everything but the ambiguity classes and the context fields. `lower` receives the
// lower-cased form.
void describe_word(std::string_view form, std::string& lower, std::string& scratch, WordInfo& out);

// Fills `capitals_near` and `quote` of n consecutive words.
void describe_context(WordInfo* words, size_t n);

// The key of a form as written: WordInfo::raw.
uint64_t raw_form_key(std::string_view form);

// Descriptions of frequent forms, made once when a model loads, so that most words of a text
// are described by one lookup.
class DescriptionCache {
 public:
  DescriptionCache() = default;
  explicit DescriptionCache(const std::vector<std::string>& forms);
  // The description of the form whose raw_form_key() is `raw`, or nullptr.
  const WordInfo* find(uint64_t raw) const {
    const uint32_t k = index_.find(raw);
    return k == KeyTable::kMissing ? nullptr : &info_[k];
  }

 private:
  KeyTable index_;
  std::vector<WordInfo> info_;
};

// The words of a text (its tokens that are not white space), each described once.
struct TextWords {
  std::vector<size_t> where;   // token index of each word
  std::vector<WordInfo> info;  // its description (ambiguity and lexicon classes left empty)
  bool described = false;
};

}  // namespace parlune::detail
