// Helpers shared by the tagger's inference and training code.
#pragma once

#include <cstdint>

#include "base/hashing.h"
#include "tagger/tagger_features.h"

namespace parlune::detail {

constexpr const char* kSpaceTag = "_SP";
// No coarse POS to keep (see Tagger::decode).
constexpr uint32_t kAnyPos = 0xffffffffu;

// Key of a lower-cased form hash and a coarse POS in Tagger::settled_.
inline uint64_t settled_key(uint64_t lower, uint32_t pos) {
  return nonzero_key(hash_combine(lower, pos + 1));
}

// Ambiguity class of words the training data does not hold.
inline uint64_t unknown_ambiguity() {
  static const uint64_t value = ambiguity_hash({}, 0);
  return value;
}

// The best of the labels [first, last) (the earliest on ties).
template <typename T>
uint32_t argmax_of(const T* scores, const uint32_t* first, const uint32_t* last) {
  uint32_t best = *first;
  for (const uint32_t* p = first + 1; p < last; ++p) {
    if (scores[*p] > scores[best]) best = *p;
  }
  return best;
}

}  // namespace parlune::detail
