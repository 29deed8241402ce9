// The "morphologizer" component: the morphological features of each word, chosen feature by
// feature among the values the training data used with the word's coarse POS (and that POS
// where no earlier component gave one). Words that training saw often enough with one set of
// features for their POS take it by lookup.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "base/key_table.h"
#include "morphologizer/feature_table.h"
#include "morphologizer/morph_features.h"
#include "learn/perceptron.h"

namespace parlune::detail {

class Morphologizer final : public Component {
 public:
  static constexpr const char* kName = "morphologizer";

  // Learns from the training sentences; `dev` serves model selection only. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<Morphologizer> train(const std::vector<ConlluSentence>& train,
                                              const std::vector<ConlluSentence>& dev,
                                              std::ostream& log);
  // Reads the payload written by write(); throws Error (via `in`) when it is malformed.
  static std::unique_ptr<Morphologizer> read(BinaryReader& in);
  void write(BinaryWriter& out) const override;

  std::string_view name() const override { return kName; }
  // The combinations of POS and features training saw, as "POS=NOUN|Number=Sing".
  const std::vector<std::string>& labels() const override { return labels_; }
  // Sets the features of every word, and its POS where none is set or guessed by a tagger.
  void process(Doc& doc) const override;
  // The FEATS ("" for none) that `form` takes by lookup with `pos`, or nothing when it is
  // scored.
  std::optional<std::string> settled_features(std::string_view form, std::string_view pos) const;

 private:
  struct Example;
  // Working buffers of one sentence.
  struct Scratch {
    std::vector<uint64_t> features;
    std::vector<int32_t> scores;
    std::vector<uint32_t> chosen;  // per word, one class per slot of its POS
    std::vector<size_t> chosen_at;
    std::vector<uint32_t> left;  // the set feature values of the previous word
  };

  Morphologizer() = default;
  // Fills the tables derived from the file's (labels, settled features, POS lists).
  void index(BinaryReader* in);
  // Decides word i of c (c.pos[i] set; c.left and c.adposition filled): one class per slot
  // of its POS into `chosen`.
  void choose(const SparseWeights& weights, const MorphContext& c, size_t i, uint32_t* chosen,
              Scratch& scratch) const;
  // The POS of word i where no component gave one, scored from its words and the POS
  // chosen for the two before it.
  uint32_t guess_pos(const SparseWeights& weights, const MorphContext& c, size_t i,
                     uint32_t prev1, uint32_t prev2, Scratch& scratch) const;
  // The labels of `pos` training saw, scored as the sum of their classes' scores: the best
  // one's classes go to `chosen` (one per slot of the POS). Choosing among seen labels keeps
  // the features of a word consistent with each other.
  template <typename T>
  void best_combination(uint32_t pos, const T* scores, uint32_t* chosen) const;
  // Decides n words: the POS of those with kNoPos in `pos` (written there), then their
  // features into scratch.chosen / chosen_at.
  void decode(const SparseWeights& weights, const WordInfo* words, uint32_t* pos, size_t n,
              Scratch& scratch) const;
  // Per cent of the dev words whose FEATS (given their gold POS) come out right.
  double evaluate(const SparseWeights& weights, const std::vector<Example>& dev) const;
  RawWeights train_weights(const std::vector<Example>& train, const std::vector<Example>& dev,
                           int epochs, uint32_t seed, int* best_epoch, std::ostream& log) const;

  FeatureTable table_;
  // The labels, by POS then FEATS: their POS and FEATS ("" for none).
  std::vector<uint32_t> label_pos_;
  std::vector<std::string> label_feats_;
  KeyTable settled_;  // (lower-cased form, POS) -> label
  SparseWeights weights_;
  // Derived from the above.
  std::vector<std::string> labels_;
  std::vector<uint32_t> label_classes_;   // per label, one class per slot of its POS ...
  std::vector<uint32_t> label_begin_;     // ... from here
  std::vector<uint32_t> pos_label_ends_;  // per POS: end of its labels
  std::vector<uint32_t> pos_classes_;     // 0 .. POS count - 1
  uint32_t adposition_ = FeatureTable::kNoPos;
};

}  // namespace parlune::detail
