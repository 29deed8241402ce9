// Written forms that are a multiword token in some places and one word in others: French
// "des" is "de" + "les" after "près" and the article after "mangé". A binary averaged
// perceptron over the words around such a form, learnt from the treebank, decides.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/binary_io.h"
#include "base/component.h"
#include "base/conllu.h"
#include "learn/sparse_weights.h"

namespace parlune::detail {

class MultiwordChoice {
 public:
  // Learns for the written forms `ambiguous` (lower-cased) from the words of `sentences`,
  // where each stands as a range of words or as one word. Deterministic.
  static MultiwordChoice train(const std::vector<ConlluSentence>& sentences,
                               const std::vector<std::string>& ambiguous, std::ostream& log);

  bool empty() const { return forms_.empty(); }
  const std::vector<std::string>& forms() const { return forms_; }
  // Makes one word again of every multiword token of doc.tokens[first..] with one of the
  // forms that its context reads as one word.
  void apply(Doc& doc, size_t first) const;

  void write(BinaryWriter& out) const;
  // Reads what write() wrote; throws Error (via `in`) when it is malformed.
  static MultiwordChoice read(BinaryReader& in);

  // Context of one occurrence: the form and the words around it, lower-cased ("" where there
  // is none), and whether the word before ends a sentence or there is none.
  struct Context {
    std::string_view form, before2, before, after, after2;
    bool starts = false;
  };
  static void features(const Context& c, std::vector<uint64_t>& out);

 private:
  std::vector<std::string> forms_;  // sorted
  std::unordered_set<std::string> form_set_;
  SparseWeights weights_{2, {}, {}, {}};  // class 1: a multiword token
};

}  // namespace parlune::detail
