/*
 * Turns a word and its neighbours into hashed feature keys for two linear scorers: morph_features,
 * which chooses feature values once the word's POS is fixed, and pos_features, which guesses a
 * missing POS. Each key hashes a Template number with up to three values through f1, f2 or f3, so
 * one value under two templates gives two different keys. Positions outside the sentence read as
 * kStart or kEnd for a POS and as padding words for forms, so every word yields the same
 * templates.
 */
#include "morphologizer/morph_features.h"

#include "base/hashing.h"

namespace parlune::detail {
namespace {

// A template used in a loop reserves a run of numbers: kSuffix2 = kPosSuffix1 + 5 leaves
// kPosSuffix1 .. kPosSuffix1 + 4 for the five suffix lengths in morph_features, and likewise four
// numbers from kGuessSuffix1 and two from kGuessPrefix1 serve pos_features.
enum Template : uint64_t {
  kBias = 0x3000,
  kWord,
  kPosWord,
  kPosSuffix1,
  kSuffix2 = kPosSuffix1 + 5,
  kSuffix3,
  kPosPrefix2,
  kPosPrefix3,
  kPosShape,
  kPosFlags,
  kPosM1,
  kPosP1,
  kPosM2M1,
  kPosP1P2,
  kWordM1,
  kWordP1,
  kWordM2,
  kPosSuffix2M1,
  kPosSuffix3M1,
  kPosSuffix2P1,
  kPosSuffix3P1,
  kLeftValue,
  kAdposition,
  kSuffix3PosP1,
  // POS of words no component tagged.
  kGuessWord = 0x3100,
  kGuessRaw,
  kGuessSuffix1,
  kGuessPrefix1 = kGuessSuffix1 + 4,
  kGuessShape = kGuessPrefix1 + 2,
  kGuessFlags,
  kGuessWordM1,
  kGuessWordP1,
  kGuessSuffix3M1,
  kGuessSuffix3P1,
  kGuessShapeP1,
  kGuessPos1,
  kGuessPos12,
  kGuessPos1Word,
  kGuessBias,
};

constexpr uint64_t kStart = 0xfffffff0u, kEnd = 0xfffffff1u;

inline uint64_t f1(uint64_t t, uint64_t a) { return nonzero_key(hash_combine(t, a)); }
inline uint64_t f2(uint64_t t, uint64_t a, uint64_t b) {
  return nonzero_key(hash_combine(hash_combine(t, a), b));
}
inline uint64_t f3(uint64_t t, uint64_t a, uint64_t b, uint64_t c) {
  return nonzero_key(hash_combine(hash_combine(hash_combine(t, a), b), c));
}

// The index is computed signed, so i = 0 with offset -2 gives j = -2 and thus kStart rather than a
// wrapped index; j = n gives kEnd.
uint64_t pos_at(const MorphContext& c, size_t i, int offset) {
  const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + offset;
  return j < 0 ? kStart : static_cast<size_t>(j) >= c.n ? kEnd : c.pos[j];
}

// Same bounds as pos_at, but it gives pad_word(true) before the start and pad_word(false) past the
// end, whose fields are hashed like a real word's.
const WordInfo& word_at(const MorphContext& c, size_t i, int offset) {
  const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + offset;
  return j < 0 ? pad_word(true) : static_cast<size_t>(j) >= c.n ? pad_word(false) : c.words[j];
}

}  // namespace

// Looks back from word i - 1 to at most i - 3, stopping at the sentence start, so the nearest
// match wins and word 0 always gets 0.
uint64_t adposition_before(const MorphContext& c, size_t i, uint32_t adposition) {
  constexpr size_t kReach = 3;
  for (size_t back = 1; back <= kReach && back <= i; ++back)
    if (c.pos[i - back] == adposition) return c.words[i - back].lower;
  return 0;
}

// Emits 26 keys every time, all but kWord, kSuffix2 and kSuffix3 paired with the word's POS p. It
// then adds one key per value set on the previous word, paired with that word's POS m1, and one
// more key when c.adposition is nonzero.
void morph_features(const MorphContext& c, size_t i, std::vector<uint64_t>& out) {
  const WordInfo& w = c.words[i];
  const uint64_t p = c.pos[i];
  const uint64_t m1 = pos_at(c, i, -1), p1 = pos_at(c, i, 1);
  const WordInfo &left = word_at(c, i, -1), &right = word_at(c, i, 1);
  out.push_back(f1(kBias, p));
  out.push_back(f1(kWord, w.lower));
  out.push_back(f2(kPosWord, p, w.lower));
  for (int k = 0; k < 5; ++k) out.push_back(f2(kPosSuffix1 + k, p, w.suffix[k]));
  out.push_back(f1(kSuffix2, w.suffix[1]));
  out.push_back(f1(kSuffix3, w.suffix[2]));
  out.push_back(f2(kPosPrefix2, p, w.prefix[1]));
  out.push_back(f2(kPosPrefix3, p, w.prefix[2]));
  out.push_back(f2(kPosShape, p, w.shape));
  out.push_back(f2(kPosFlags, p, w.flags));
  out.push_back(f2(kPosM1, p, m1));
  out.push_back(f2(kPosP1, p, p1));
  out.push_back(f3(kPosM2M1, p, pos_at(c, i, -2), m1));
  out.push_back(f3(kPosP1P2, p, p1, pos_at(c, i, 2)));
  out.push_back(f2(kWordM1, p, left.lower));
  out.push_back(f2(kWordP1, p, right.lower));
  out.push_back(f2(kWordM2, p, word_at(c, i, -2).lower));
  out.push_back(f3(kPosSuffix2M1, p, m1, left.suffix[1]));
  out.push_back(f3(kPosSuffix3M1, p, m1, left.suffix[2]));
  out.push_back(f3(kPosSuffix2P1, p, p1, right.suffix[1]));
  out.push_back(f3(kPosSuffix3P1, p, p1, right.suffix[2]));
  out.push_back(f3(kSuffix3PosP1, p, w.suffix[2], p1));
  for (size_t k = 0; k < c.left_count; ++k) out.push_back(f3(kLeftValue, p, m1, c.left[k]));
  if (c.adposition) out.push_back(f2(kAdposition, p, c.adposition));
}

// Emits 19 keys and never reads c.pos: the POS context comes only from prev1 and prev2. kGuessBias
// with a constant argument gives each POS class a bias weight.
void pos_features(const MorphContext& c, size_t i, uint32_t prev1, uint32_t prev2,
                  std::vector<uint64_t>& out) {
  const WordInfo& w = c.words[i];
  const WordInfo &left = word_at(c, i, -1), &right = word_at(c, i, 1);
  out.push_back(f1(kGuessBias, 0));
  out.push_back(f1(kGuessWord, w.lower));
  out.push_back(f1(kGuessRaw, w.raw));
  for (int k = 0; k < 4; ++k) out.push_back(f1(kGuessSuffix1 + k, w.suffix[k]));
  for (int k = 0; k < 2; ++k) out.push_back(f1(kGuessPrefix1 + k, w.prefix[k]));
  out.push_back(f1(kGuessShape, w.shape));
  out.push_back(f1(kGuessFlags, w.flags));
  out.push_back(f1(kGuessWordM1, left.lower));
  out.push_back(f1(kGuessWordP1, right.lower));
  out.push_back(f1(kGuessSuffix3M1, left.suffix[2]));
  out.push_back(f1(kGuessSuffix3P1, right.suffix[2]));
  out.push_back(f1(kGuessShapeP1, right.shape));
  out.push_back(f1(kGuessPos1, prev1));
  out.push_back(f2(kGuessPos12, prev1, prev2));
  out.push_back(f2(kGuessPos1Word, prev1, w.lower));
}

}  // namespace parlune::detail
