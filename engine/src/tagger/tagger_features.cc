#include "tagger/tagger_features.h"

#include <algorithm>
#include <cstddef>

#include "base/hashing.h"
#include "base/text_features.h"

namespace parlune::detail {
namespace {

// Template values enter every key, so renumbering or inserting a template changes the keys of all
// templates after it. kPrefix1 reserves three ids and kSuffix1 reserves four.
enum Template : uint64_t {
  kBias = 1,
  kWord,
  kRaw,
  kShape,
  kPrefix1,
  kSuffix1 = kPrefix1 + 3,
  kFlag = kSuffix1 + 4,
  kFirstCap,
  kWordM1,
  kWordM2,
  kWordP1,
  kWordP2,
  kSuffix3M1,
  kSuffix3P1,
  kSuffix2M1,
  kSuffix2P1,
  kShapeM1,
  kShapeP1,
  kTag1,
  kTag2,
  kTag12,
  kTag1Word,
  kTag1Suffix3,
  kAmb0,
  kAmbP1,
  kAmbP2,
  kAmbM1,
  kAmb01,
  kTag1Amb0,
  kTag1AmbP1,
  kWordM1Word,
  kWordWordP1,
  kSuffix5,
  kQuote,
  kCapitalsNear,
  kAmbRaw0,
  kAmbRawP1,
  kLex0,
  kLexM1,
  kLexP1,
  kTag1Lex0,
  kLex0Suffix2,
  kTag1Suffix1ShapeP1,
  kLex0AmbP1,
};

// Different pads keep the keys of a missing left neighbour apart from those of a missing right
// one.
const uint64_t kStartPad = hash_bytes("<s>", 7);
const uint64_t kEndPad = hash_bytes("</s>", 7);

inline uint64_t f1(uint64_t t, uint64_t a) { return nonzero_key(hash_combine(t, a)); }
inline uint64_t f2(uint64_t t, uint64_t a, uint64_t b) {
  return nonzero_key(hash_combine(hash_combine(t, a), b));
}

}  // namespace

// Bands are 0, 1, 2 to 4, and 5 or more, so a count of 3 gives band 2. Labels are hashed in the
// order given, so the same set in another order hashes differently.
uint64_t ambiguity_hash(const std::vector<uint32_t>& labels, uint32_t count) {
  uint32_t band = count == 0 ? 0 : count == 1 ? 1 : count < 5 ? 2 : 3;
  uint64_t h = hash_combine(0x51ed27, band);
  for (uint32_t l : labels) h = hash_combine(h, l);
  return h;
}

uint64_t lexicon_class_hash(const std::vector<std::string>& tags) {
  uint64_t h = 0x1e41c0;
  for (const std::string& t : tags) h = hash_combine(h, hash_bytes(t, 4));
  return h;
}

uint64_t no_lexicon_class() {
  static const uint64_t value = lexicon_class_hash({});
  return value;
}

// Suffix slot 4 uses kSuffix5 because kSuffix1 + 4 is kFlag. Each set flag bit up to kHasLetter
// gives its own key, and higher bits give none.
void word_features(const WordInfo& w, std::vector<uint64_t>& out) {
  out.push_back(f1(kBias, 0));
  out.push_back(f1(kWord, w.lower));
  out.push_back(f1(kRaw, w.raw));
  out.push_back(f1(kShape, w.shape));
  for (int k = 0; k < 3; ++k) out.push_back(f1(kPrefix1 + k, w.prefix[k]));
  out.push_back(f1(kSuffix1, w.suffix[0]));
  out.push_back(f1(kSuffix1 + 1, w.suffix[1]));
  out.push_back(f1(kSuffix1 + 2, w.suffix[2]));
  out.push_back(f1(kSuffix1 + 3, w.suffix[3]));
  out.push_back(f1(kSuffix5, w.suffix[4]));
  for (unsigned bit = 1; bit <= kHasLetter; bit <<= 1) {
    if (w.flags & bit) out.push_back(f1(kFlag, bit));
  }
  out.push_back(f1(kAmb0, w.amb));
  out.push_back(f1(kAmbRaw0, w.amb_raw));
  out.push_back(f1(kLex0, w.lex));
  out.push_back(f2(kLex0Suffix2, w.lex, w.suffix[1]));
}

// Built once. Only lower, shape, the class fields and the suffix slots carry the pad hash; other
// fields keep WordInfo's defaults.
const WordInfo& pad_word(bool start) {
  auto make = [](uint64_t pad) {
    WordInfo w;
    w.lower = w.shape = w.amb = w.amb_raw = w.lex = pad;
    for (uint64_t& s : w.suffix) s = pad;
    return w;
  };
  static const WordInfo start_pad = make(kStartPad), end_pad = make(kEndPad);
  return start ? start_pad : end_pad;
}

void neighbour_features(Neighbour role, const WordInfo& n, std::vector<uint64_t>& out) {
  switch (role) {
    case kLeft2:
      out.push_back(f1(kWordM2, n.lower));
      break;
    case kLeft1:
      out.push_back(f1(kWordM1, n.lower));
      out.push_back(f1(kSuffix3M1, n.suffix[2]));
      out.push_back(f1(kSuffix2M1, n.suffix[1]));
      out.push_back(f1(kShapeM1, n.shape));
      out.push_back(f1(kAmbM1, n.amb));
      out.push_back(f1(kLexM1, n.lex));
      break;
    case kRight1:
      out.push_back(f1(kWordP1, n.lower));
      out.push_back(f1(kSuffix3P1, n.suffix[2]));
      out.push_back(f1(kSuffix2P1, n.suffix[1]));
      out.push_back(f1(kShapeP1, n.shape));
      out.push_back(f1(kAmbP1, n.amb));
      out.push_back(f1(kAmbRawP1, n.amb_raw));
      out.push_back(f1(kLexP1, n.lex));
      break;
    case kRight2:
      out.push_back(f1(kWordP2, n.lower));
      out.push_back(f1(kAmbP2, n.amb));
      break;
    default:
      break;
  }
}

// at() maps offsets outside 0..n-1 to pads: with n = 3, i = 0 and offset -2 give the start pad,
// and i = 2 with offset 1 gives the end pad. skip drops only the per-role keys; left and right
// still feed the pairs below.
void context_features(const WordInfo* words, size_t n, size_t i, uint32_t prev1, uint32_t prev2,
                      std::vector<uint64_t>& out, unsigned skip) {
  const WordInfo& w = words[i];
  auto at = [&](int offset) -> const WordInfo& {
    const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + offset;
    return j < 0 ? pad_word(true) : static_cast<size_t>(j) >= n ? pad_word(false) : words[j];
  };
  for (unsigned role = 0; role < kNeighbours; ++role) {
    if (!(skip & (1u << role)))
      neighbour_features(static_cast<Neighbour>(role), at(kNeighbourOffset[role]), out);
  }
  const WordInfo &left = at(-1), &right = at(1);

  // Pairs the position-0 flag with the initial-capital bit. For kCapitalsNear, capitals_near 3 at
  // position 0 gives 3 * 4 + 2 = 14.
  out.push_back(f2(kFirstCap, i == 0, w.flags & kInitialUpper));
  out.push_back(
      f2(kCapitalsNear, w.capitals_near * 4 + (i == 0) * 2, (w.flags & kInitialUpper) != 0));
  // prev1 and prev2 are kNoTag at the start, so the first positions share these history keys.
  out.push_back(f1(kTag1, prev1));
  out.push_back(f1(kTag2, prev2));
  out.push_back(f2(kTag12, prev1, prev2));
  out.push_back(f2(kTag1Word, prev1, w.lower));
  out.push_back(f2(kTag1Suffix3, prev1, w.suffix[2]));
  out.push_back(f2(kAmb01, w.amb, right.amb));
  out.push_back(f2(kTag1Amb0, prev1, w.amb));
  out.push_back(f2(kTag1AmbP1, prev1, right.amb));
  out.push_back(f2(kWordM1Word, left.lower, w.lower));
  out.push_back(f2(kWordWordP1, w.lower, right.lower));
  out.push_back(f2(kTag1Lex0, prev1, w.lex));
  // Verb or noun ("costs", "left"): the previous tag with the word's last letter and the
  // next word's shape, the word's lexicon class with the next word's tags.
  out.push_back(f2(kTag1Suffix1ShapeP1, prev1, hash_combine(w.suffix[0], right.shape)));
  out.push_back(f2(kLex0AmbP1, w.lex, right.amb));
  if (w.quote) out.push_back(f1(kQuote, w.quote));
}

}  // namespace parlune::detail
