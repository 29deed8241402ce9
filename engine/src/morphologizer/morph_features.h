// Feature extraction for the morphologizer, from the words' shared descriptions and their
// coarse POS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/hashing.h"
#include "tagger/tagger_features.h"

namespace parlune::detail {

// A sentence being given features: n words, their coarse POS (FeatureTable::kNoPos where
// not known yet) and what was chosen to the left of the word being decided.
struct MorphContext {
  const WordInfo* words = nullptr;
  const uint32_t* pos = nullptr;
  size_t n = 0;
  const uint32_t* left = nullptr;  // the feature values set on the previous word
  size_t left_count = 0;
  uint64_t adposition = 0;  // lower-cased form of the nearest adposition among the three
                            // previous words, or 0
};

// Key of a lower-cased form hash and a POS in the table of settled words.
inline uint64_t settled_key(uint64_t lower, uint32_t pos) {
  return nonzero_key(hash_combine(lower, pos + 1));
}

// Lower-cased form of the nearest word of POS `adposition` among the three before word i,
// or 0.
uint64_t adposition_before(const MorphContext& c, size_t i, uint32_t adposition);

// Appends the features that choose the feature values of word i (whose POS is known).
void morph_features(const MorphContext& c, size_t i, std::vector<uint64_t>& out);

// Appends the features that choose the POS of word i where no earlier component gave one;
// `prev1`, `prev2` are the POS of the two words before it (or of the start).
void pos_features(const MorphContext& c, size_t i, uint32_t prev1, uint32_t prev2,
                  std::vector<uint64_t>& out);

}  // namespace parlune::detail
