// Helpers shared by the tagger's inference and training code.
#pragma once

#include <cstdint>

#include "base/hashing.h"
#include "learn/argmax.h"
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

}  // namespace parlune::detail
