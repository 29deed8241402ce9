// Keys and limits shared by the lemmatizer's lookup, compound, training and file code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "lemmatizer/lemmatizer.h"

namespace parlune::detail {

constexpr size_t kMaxSuffix = Lemmatizer::kMaxAffix;
constexpr size_t kMaxPrefix = 5;  // characters
// Edit scripts of fewer word types are no classes of the classifier.
constexpr uint32_t kMinClassTypes = 2;
constexpr int kClassifierEpochs = 10;
// Keys of the chain before the empty one.
constexpr size_t kKeysWithTags = 4;
// Unseen words: how many of the classifier's classes are tried for a known lemma, and how
// close to the best score (as a share of it) they must be.
constexpr size_t kRankedClasses = 8;
constexpr double kRankMargin = 0.5;
// Parts of compounds taken apart, in characters.
constexpr size_t kMinFirstPart = 3, kMinLastPart = 3;
// Both parts of an unseen word's lemma split at a known lemma that began no compound.
constexpr size_t kMinLemmaHead = 5;
// The rules for unseen words skip the key with the features: too sparse to beat the fine tag.
constexpr size_t kFirstRuleKey = 1;
// The key of the POS alone.
constexpr size_t kPosKey = 3;

// Unseen words: a script is credible for a POS when it made the lemmas of at least this many
// word types of that POS in training.
constexpr uint32_t kMinProductive = 2;
// Stem alternations: learnt from at least this many word types, at most this many kept, tried
// on this many candidates, within this many characters of the candidate's end.
constexpr uint32_t kMinAlternationTypes = 3;
constexpr size_t kMaxAlternations = 48, kAlternatedCandidates = 4, kAlternationReach = 6;

// The bit of a Universal POS in the lemma table's masks (one bit for all others).
inline uint32_t pos_bit(std::string_view pos) {
  static constexpr std::string_view kPos[] = {"ADJ",  "ADP",  "ADV",   "AUX",   "CCONJ", "DET",
                                              "INTJ", "NOUN", "NUM",   "PART",  "PRON",  "PROPN",
                                              "PUNCT", "SCONJ", "SYM", "VERB",  "X"};
  constexpr uint32_t n = sizeof(kPos) / sizeof(kPos[0]);
  for (uint32_t i = 0; i < n; ++i)
    if (kPos[i] == pos) return 1u << i;
  return 1u << n;
}
constexpr uint32_t kPosMaskLimit = 1u << 18;

inline uint64_t productive_key(std::string_view pos, uint32_t script) {
  return nonzero_key(hash_combine(hash_bytes(pos, 49), script));
}

// Keys of the lemma tables, finest first: fine tag + POS + features, fine tag + POS, fine tag
// alone (a pipeline without the attribute ruler; lexicon entries), POS, nothing.
inline uint64_t tag_key(const std::string& tag, const std::string& pos) {
  if (!tag.empty()) return hash_bytes(tag, 41);
  if (!pos.empty()) return hash_bytes(pos, 42);
  return hash_bytes("", 43);
}

// A front cut of `letters` (lower-cased) after `keep` characters.
inline uint64_t front_cut_key(uint32_t keep, std::string_view letters) {
  return nonzero_key(hash_bytes(letters, 90 + keep));
}

inline uint64_t lemma_key(std::string_view lemma) {
  return nonzero_key(hash_bytes(lower_utf8(lemma), 47));
}

inline uint64_t word_key_of_hash(uint64_t form_hash, uint64_t tag) {
  return nonzero_key(hash_combine(form_hash, tag));
}

inline uint64_t word_key(std::string_view form, uint64_t tag, uint64_t seed) {
  return word_key_of_hash(hash_bytes(form, seed), tag);
}

inline uint64_t affix_key(std::string_view lower, bool front, size_t chars, uint64_t tag) {
  std::string_view affix = front ? lower.substr(0, prefix_bytes(lower, chars))
                                 : lower.substr(lower.size() - suffix_bytes(lower, chars));
  return nonzero_key(hash_combine(hash_bytes(affix, (front ? 70 : 50) + chars), tag));
}

}  // namespace parlune::detail
