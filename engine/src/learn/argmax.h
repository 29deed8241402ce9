// Greedy decoding: the best-scoring class.
#pragma once

#include <cstdint>

namespace parlune::detail {

// Index of the highest score (the lowest index among ties).
template <typename T>
uint32_t argmax(const T* scores, uint32_t n) {
  uint32_t best = 0;
  for (uint32_t c = 1; c < n; ++c) {
    if (scores[c] > scores[best]) best = c;
  }
  return best;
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
