// Helpers shared by the tagger's inference and training code.
#pragma once

#include <cstdint>

#include "base/hashing.h"
#include "learn/argmax.h"
#include "tagger/tagger_features.h"

namespace parlune::detail {

constexpr const char* kSpaceTag = "_SP";

// Ambiguity class of words the training data does not hold.
inline uint64_t unknown_ambiguity() {
  static const uint64_t value = ambiguity_hash({}, 0);
  return value;
}

}  // namespace parlune::detail
