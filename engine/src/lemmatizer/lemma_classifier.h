// Chooses the edit script of a word the lemma tables do not know: an averaged perceptron
// over the word's suffixes and prefixes, its coarse POS, its casing and its length. (The
// fine tag and the morphological features, as predicted, made it worse.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/binary_io.h"
#include "learn/sparse_weights.h"

namespace parlune::detail {

class LemmaClassifier {
 public:
  // A word type of the training data and the id of its most frequent script.
  struct Example {
    std::string form, pos;
    uint32_t script;
  };
  static constexpr uint32_t kNone = 0xffffffffu;

  bool empty() const { return classes_.empty(); }
  size_t classes() const { return classes_.size(); }

  // Scripts of fewer than `min_types` examples are not classes; their examples are left out.
  // Empty when fewer than two classes remain. Deterministic.
  static LemmaClassifier train(const std::vector<Example>& examples, uint32_t min_types,
                               int epochs);

  // The script id of the best class for the word; kNone when empty.
  uint32_t best(std::string_view form, std::string_view lower, std::string_view pos) const;
  // The best script id and those of the classes scoring within `margin` (a share of the best
  // score's size) of it, best first: at most `max` into `scripts`; returns how many.
  size_t ranked(std::string_view form, std::string_view lower, std::string_view pos, double margin,
                uint32_t* scripts, size_t max) const;

  void write(BinaryWriter& out) const;
  // Every script id must be below `script_limit`.
  static LemmaClassifier read(BinaryReader& in, uint32_t script_limit);

 private:
  static constexpr size_t kMaxFeatures = 32;
  // The feature keys of a word into out[0..kMaxFeatures); returns how many.
  static size_t features(std::string_view form, std::string_view lower, std::string_view pos,
                         uint64_t* out);

  std::vector<uint32_t> classes_;  // class -> script id
  SparseWeights weights_;
};

}  // namespace parlune::detail
