// The "tagger" component.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "component.h"
#include "conllu.h"
#include "key_table.h"
#include "perceptron.h"
#include "tagger_features.h"

namespace parlune::detail {

class Tagger final : public Component {
 public:
  static constexpr const char* kName = "tagger";
  static constexpr const char* kFile = "tagger.bin";

  // Learns from the training sentences; `dev` serves model selection only. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<Tagger> train(const std::vector<ConlluSentence>& train,
                                       const std::vector<ConlluSentence>& dev, std::ostream& log);
  // Throws Error naming the file when it is missing, damaged or of another format.
  static std::unique_ptr<Tagger> load(const std::string& path);
  // Same from a file image in memory (`name` names it in messages); with `check_crc` false
  // the checksum is not verified, so that fuzzers reach the parser.
  static std::unique_ptr<Tagger> load_image(std::string image, const std::string& name,
                                            bool check_crc = true);
  void save(const std::string& path) const;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;

 private:
  struct Example;
  Tagger() = default;
  static std::unique_ptr<Tagger> read(BinaryReader& in);
  // Fills the ambiguity class of each word from the lexicon of the whole training set.
  void lookup_ambiguity(WordInfo* words, size_t n) const;
  // Tags n words (both passes); writes joint label indexes to `out`.
  void tag_words(const WordInfo* words, size_t n, uint32_t* out) const;
  // One greedy left-to-right pass with `weights`; `right` holds the labels of an earlier
  // pass (nullptr in the first pass).
  void decode(const SparseWeights& weights, const WordInfo* words, size_t n, const uint32_t* right,
              uint32_t* out) const;
  // The labels allowed for a word: [first, last), or nullptrs when any label is.
  std::pair<const uint32_t*, const uint32_t*> allowed_labels(const WordInfo& word) const;
  // Trains the weights of one pass (tagger_train.cc). With `dev` non-empty the epoch with
  // the best dev accuracy is kept, else `epochs` are run.
  // `dev_score` receives the best dev accuracy (coarse + fine, in per cent).
  SparseWeights train_pass(const std::vector<const Example*>& train,
                           const std::vector<const Example*>& dev, bool second, int epochs,
                           int* best_epoch, double* dev_score, std::ostream& log) const;

  std::vector<std::string> labels_;   // fine-grained tags, "_SP" included
  std::vector<std::string> coarse_;   // coarse POS names
  std::vector<uint32_t> joint_tag_;   // joint label -> index into labels_
  std::vector<uint32_t> joint_pos_;   // joint label -> index into coarse_
  std::vector<uint64_t> amb_values_;  // ambiguity class hashes
  KeyTable word_amb_;                 // lower-cased word hash -> index into amb_values_
  KeyTable allowed_;                  // frequent word hash -> index of its label set
  std::vector<uint32_t> set_ends_;    // label set k: set_labels_[set_ends_[k-1], set_ends_[k])
  std::vector<uint32_t> set_labels_;
  SparseWeights first_;   // left-to-right pass
  SparseWeights second_;  // re-tagging pass that also sees the first pass's labels
};

}  // namespace parlune::detail
