// The morphological features of a treebank: the coarse POS, each feature's values, and per
// POS the features its words take, each with the values seen with that POS ("not set"
// included). A decision is one feature of one word: a choice among that feature's classes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/binary_io.h"
#include "base/conllu.h"

namespace parlune::detail {

class FeatureTable {
 public:
  static constexpr uint32_t kNoPos = 0xffffffffu;

  // One feature a POS takes: its classes [first, last). A slot of one class is fixed.
  struct Slot {
    uint32_t feature;
    const uint32_t* first;
    const uint32_t* last;
  };

  // From the UPOS and FEATS columns of the training words.
  static FeatureTable learn(const std::vector<ConlluSentence>& train);
  void write(BinaryWriter& out) const;
  // Throws Error (via `in`) when the tables are malformed.
  static FeatureTable read(BinaryReader& in);

  uint32_t pos_count() const { return static_cast<uint32_t>(pos_.size()); }
  const std::string& pos_name(uint32_t pos) const { return pos_[pos]; }
  uint32_t find_pos(std::string_view name) const;
  // Classes: the POS first (class p is POS p), then every feature's values, "not set" first.
  uint32_t classes() const { return classes_; }
  // The features of words of `pos`, in the order FEATS writes them.
  const Slot* slots_begin(uint32_t pos) const { return slots_.data() + slot_begin(pos); }
  const Slot* slots_end(uint32_t pos) const { return slots_.data() + slot_ends_[pos]; }
  uint32_t slot_begin(uint32_t pos) const { return pos == 0 ? 0 : slot_ends_[pos - 1]; }
  uint32_t slot_count() const { return static_cast<uint32_t>(slots_.size()); }
  // True for the "not set" class of a feature.
  bool is_unset(uint32_t cls) const { return unset_[cls] != 0; }
  // "Case=Nom" for a feature value class.
  const std::string& text(uint32_t cls) const { return text_[cls]; }

  // The class of each slot of `pos` that FEATS text `feats` ("_" or empty: none set) gives,
  // into out[0, slot count of pos). False when `feats` names a feature or value that `pos`
  // never takes (the slot then holds its first class).
  bool classes_of(uint32_t pos, std::string_view feats, uint32_t* out) const;
  // FEATS text ("" when none is set) of one class per slot of `pos`.
  void feats_text(uint32_t pos, const uint32_t* chosen, std::string& out) const;

 private:
  // Fills the derived tables (classes, slots, texts) and checks them.
  void index(BinaryReader* in);

  std::vector<std::string> pos_;                   // sorted
  std::vector<std::string> features_;              // in FEATS order
  std::vector<std::vector<std::string>> values_;   // per feature, [0] = "" (not set)
  std::vector<uint32_t> slot_ends_;                // per POS: end of its slots
  std::vector<uint32_t> slot_feature_;             // per slot
  std::vector<uint32_t> slot_value_ends_;          // per slot: end of its values
  std::vector<uint32_t> slot_values_;              // value indexes of the feature
  // Derived.
  uint32_t classes_ = 0;
  std::vector<uint32_t> feature_base_;  // class of value 0 of each feature
  std::vector<uint32_t> slot_classes_;  // slot_values_ as classes
  std::vector<Slot> slots_;
  std::vector<unsigned char> unset_;
  std::vector<std::string> text_;
};

}  // namespace parlune::detail
