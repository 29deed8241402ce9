// Scoring a pipeline against gold treebank data.
#pragma once

#include <cstddef>
#include <string>

#include "parlune/nlp.h"

namespace parlune {

// Tagging accuracy on gold tokens (every word counts).
struct Accuracy {
  size_t words = 0;
  size_t upos = 0, xpos = 0, lemma = 0, feats = 0;  // correct words
  double seconds = 0;                               // time spent tagging

  static double percent(size_t part, size_t whole) { return whole ? 100.0 * part / whole : 0; }
  double tokens_per_second() const { return seconds > 0 ? words / seconds : 0; }
};

// Tags the words of every sentence of the CoNLL-U file `gold_path` (gold tokenization) and
// compares UPOS, XPOS (the fine tag: XPOS, else UPOS), LEMMA and FEATS with its columns. Throws
// Error when the file cannot be read or is malformed.
Accuracy evaluate_file(const Pipeline& nlp, const std::string& gold_path);

}  // namespace parlune
