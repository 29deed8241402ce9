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
  void save(const std::string& path) const;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;

 private:
  Tagger() = default;
  // Fills the ambiguity class of each word from the lexicon of the whole training set.
  void lookup_ambiguity(WordInfo* words, size_t n) const;
  // Greedy left-to-right tagging of n words; writes joint label indexes to `out`.
  void tag_words(const WordInfo* words, size_t n, uint32_t* out) const;

  std::vector<std::string> labels_;   // fine-grained tags, "_SP" included
  std::vector<std::string> coarse_;   // coarse POS names
  std::vector<uint32_t> joint_tag_;   // joint label -> index into labels_
  std::vector<uint32_t> joint_pos_;   // joint label -> index into coarse_
  std::vector<uint64_t> amb_values_;  // ambiguity class hashes
  KeyTable word_amb_;                 // lower-cased word hash -> index into amb_values_
  KeyTable sure_;                     // frequent unambiguous word hash -> joint label
  SparseWeights weights_;
};

}  // namespace parlune::detail
