// Feature extraction for the tagger: the features of a word's description and its ambiguity
// classes, and the context features of one position given the tags predicted to its left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/word_description.h"

namespace parlune::detail {

// Hash of an ambiguity class: a sorted list of label indexes and a frequency band.
uint64_t ambiguity_hash(const std::vector<uint32_t>& labels, uint32_t count);

// Hash of a lexicon class: the sorted tag names an outside lexicon gives a word.
uint64_t lexicon_class_hash(const std::vector<std::string>& tags);
// The lexicon class of words the lexicon does not hold (and of every word without one).
uint64_t no_lexicon_class();

// Tag-history value for positions before the first word.
constexpr uint32_t kNoTag = 0xfffffu;

// Appends the features that depend on the word alone (the same wherever it stands).
void word_features(const WordInfo& word, std::vector<uint64_t>& out);

// The neighbours of a position whose features depend on that one word alone: positions
// i-2, i-1, i+1 and i+2.
enum Neighbour : unsigned { kLeft2, kLeft1, kRight1, kRight2, kNeighbours };
constexpr int kNeighbourOffset[kNeighbours] = {-2, -1, 1, 2};

// The stand-in for a neighbour before the first word (`start`) or after the last.
const WordInfo& pad_word(bool start);

// Appends the features a word gives the position at `role` from it.
void neighbour_features(Neighbour role, const WordInfo& word, std::vector<uint64_t>& out);

// Appends the features of position i of `words` (n words) that depend on its context.
// `prev1`, `prev2`: labels predicted for positions i-1 and i-2 (kNoTag before the start).
// The neighbour_features() of the roles whose bit (1 << role) is set in `skip` are left out.
void context_features(const WordInfo* words, size_t n, size_t i, uint32_t prev1, uint32_t prev2,
                      std::vector<uint64_t>& out, unsigned skip = 0);

}  // namespace parlune::detail
