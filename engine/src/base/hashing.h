// Fast 64-bit hashing of strings and hash combination, for feature keys and lookup tables.
#pragma once

#include <cstdint>
#include <string_view>

namespace parlune::detail {

// The splitmix64 finaliser: spreads every input bit over the whole word.
inline uint64_t mix64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

// Hash of a byte string (FNV-1a, then mixed), seeded so that equal strings of different
// kinds (a word, a suffix) give different values.
inline uint64_t hash_bytes(std::string_view s, uint64_t seed = 0) {
  uint64_t h = 0xcbf29ce484222325ULL ^ mix64(seed + 0x9e3779b97f4a7c15ULL);
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return mix64(h);
}

inline uint64_t hash_combine(uint64_t a, uint64_t b) {
  return mix64(a * 0x9e3779b97f4a7c15ULL + b + 0x632be59bd9b4e019ULL);
}

// A key that is never 0 (0 marks empty slots in hash tables).
inline uint64_t nonzero_key(uint64_t h) { return h == 0 ? 1 : h; }

}  // namespace parlune::detail
