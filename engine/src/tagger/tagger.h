// The "tagger" component.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "base/key_table.h"
#include "base/lexicon.h"
#include "learn/perceptron.h"
#include "learn/sparse_weights.h"
#include "tagger/tagger_features.h"

namespace parlune::detail {

class Tagger final : public Component {
 public:
  static constexpr const char* kName = "tagger";

  // Learns from the training sentences and, when given, the tags an outside lexicon allows
  // each word form; `dev` serves model selection only. Deterministic. Progress lines go to
  // `log`.
  static std::unique_ptr<Tagger> train(const std::vector<ConlluSentence>& train,
                                       const std::vector<ConlluSentence>& dev,
                                       const Lexicon& lexicon, std::ostream& log);
  static std::unique_ptr<Tagger> train(const std::vector<ConlluSentence>& train,
                                       const std::vector<ConlluSentence>& dev, std::ostream& log) {
    return Tagger::train(train, dev, Lexicon(), log);
  }
  // Reads the payload written by write(); throws Error (via `in`) when it is malformed.
  static std::unique_ptr<Tagger> read(BinaryReader& in);
  void write(BinaryWriter& out) const override;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;
  // True when the training data held `form` (compared in lower case).
  bool knows(std::string_view form) const;
  // The forms this tagger describes once at load time (the most frequent of training).
  std::vector<std::string> cached_forms() const;

  // Working buffers of one tagging call: the model stays const and may serve many threads.
  struct Scratch {
    std::vector<WordInfo> words;      // the words' descriptions with this model's classes
    std::vector<uint32_t> cached;     // their word cache entries
    std::vector<uint32_t> predicted;  // their joint labels
    std::vector<uint64_t> features;   // of the word being decoded
    std::vector<int32_t> scores;      // per joint label
  };
  // Fills scratch.predicted with the joint labels of the words of `doc` (described_words()).
  void predict(Doc& doc, Scratch& scratch) const;
  uint32_t classes() const { return static_cast<uint32_t>(joint_tag_.size()); }
  const std::string& coarse_of(uint32_t joint) const { return coarse_[joint_pos_[joint]]; }
  const std::string& fine_of(uint32_t joint) const { return labels_[joint_tag_[joint]]; }

 private:
  struct Example;
  Tagger() = default;
  // Fills the ambiguity classes of a word from the lexicon of the whole training set, and its
  // class in the outside lexicon.
  void lookup_ambiguity(WordInfo& word) const;
  // Describes and scores the most frequent words once (see cached_forms_).
  void build_cache();
  // Sums the neighbour_features() weights of the most frequent cached words (see
  // neighbour_rows_).
  void build_neighbour_rows();
  // Adds to `scores` the rows of the neighbours of word i that have one (all classes, or
  // [first, last) only); returns the roles added, as context_features() skips them.
  unsigned add_neighbour_rows(const uint32_t* cached, size_t n, size_t i, const uint32_t* first,
                              const uint32_t* last, int32_t* scores) const;
  // Greedy left-to-right tagging of n words with `weights`; writes joint label indexes to
  // `out`. cached[i] is the word cache entry of word i or KeyTable::kMissing (nullptr: none).
  void decode(const SparseWeights& weights, const WordInfo* words, const uint32_t* cached,
              size_t n, uint32_t* out, Scratch& scratch) const;
  // The labels allowed for a word: [first, last), or nullptrs when any label is.
  std::pair<const uint32_t*, const uint32_t*> allowed_labels(const WordInfo& word) const;
  // Trains weights (tagger_train.cc) visiting the sentences in an order drawn from `seed`.
  // With `dev` non-empty the epoch with the best dev accuracy is kept (its number goes to
  // `best_epoch`), else `epochs` are run.
  RawWeights train_weights(const std::vector<const Example*>& train,
                           const std::vector<const Example*>& dev, int epochs, uint32_t seed,
                           int* best_epoch, std::ostream& log) const;
  // Coarse and fine accuracy (per cent) on `dev`.
  std::pair<double, double> evaluate(const SparseWeights& weights,
                                     const std::vector<const Example*>& dev) const;

  std::vector<std::string> labels_;   // fine-grained tags, "_SP" included
  std::vector<std::string> coarse_;   // coarse POS names
  std::vector<uint32_t> joint_tag_;   // joint label -> index into labels_
  std::vector<uint32_t> joint_pos_;   // joint label -> index into coarse_
  std::vector<uint64_t> amb_values_;  // ambiguity class hashes
  KeyTable word_amb_;                 // word hash (lower-cased or as written) -> amb_values_
  std::vector<uint64_t> lex_values_;  // classes of the outside lexicon
  KeyTable word_lex_;                 // lower-cased word hash -> lex_values_
  KeyTable allowed_;                  // frequent word hash -> index of its label set
  std::vector<uint32_t> set_ends_;    // label set k: set_labels_[set_ends_[k-1], set_ends_[k])
  std::vector<uint32_t> set_labels_;
  SparseWeights weights_;
  // The most frequent training forms, described and with the scores of their word features
  // summed once at load time: most tokens then need only their context features. The cache
  // holds the first of them that fit its memory budget.
  std::vector<std::string> cached_forms_;
  KeyTable cache_index_;                // form hash -> entry
  std::vector<WordInfo> cached_info_;   // per entry
  std::vector<int32_t> cached_scores_;  // per entry, one score per joint label
  // For the first neighbour_forms_ entries of the word cache, then the start and end pads:
  // per neighbour role, the summed weights of the features the word gives that role, one
  // 16-bit score per joint label, so that a frequent neighbour costs one row, not several
  // table lookups. A role whose sums do not fit 16 bits has no row (its bit in
  // neighbour_roles_ is clear).
  uint32_t neighbour_forms_ = 0;
  std::vector<int16_t> neighbour_rows_;         // ((entry * kNeighbours) + role) * classes
  std::vector<unsigned char> neighbour_roles_;  // per entry, bit (1 << role): has a row
};

}  // namespace parlune::detail
