// Words written as several blank-separated syllables (Vietnamese "Hà Nội", "chủ tịch"),
// learnt from a treebank whose word forms hold blanks.
//
// After the tokenizer has cut the text at blanks, a binary averaged perceptron decides, left
// to right, for every single blank between two tokens whether it lies inside a word. Its
// features are the syllables around the blank, their shapes (acronyms such as "HCM" apart),
// whether the word read so far plus the next syllable is (or begins) a word of the treebank's
// dictionary, and whether the two syllables begin, continue or make words there. A syllable
// of punctuation alone joins nothing, though the treebank may join it ("8 – 2003"). During
// training the dictionary features of a sentence come from the other folds of the treebank
// only, so that the perceptron learns how far to trust a dictionary that misses words.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/binary_io.h"
#include "base/component.h"
#include "base/conllu.h"
#include "learn/sparse_weights.h"

namespace parlune::detail {

// The dictionary that the features consult; all lower case, syllables joined by one blank.
struct SyllableDictionary {
  std::unordered_set<std::string> words;     // words of two or more syllables: "hà nội"
  std::unordered_set<std::string> prefixes;  // their proper prefixes: "hà"
  std::unordered_set<std::string> singles;   // words of one syllable: "nhớ"
  std::unordered_set<std::string> heads;     // syllables that some word continues: "hà"
  std::unordered_set<std::string> tails;     // syllables that continue some word: "nội"

  void add_word(const std::string& lower);
  // The lower case of `written` that the dictionary and the features use: lower_utf8's, and
  // also of the Vietnamese capitals it leaves ("Ủy" -> "ủy", "Ư", "Ơ").
  static void lower(std::string_view written, std::string& out);
};

class SyllableWords {
 public:
  // Learns from the word forms of `sentences`; empty (joins nothing) unless words with
  // blanks are common enough to be the treebank's way of writing words. Deterministic.
  static SyllableWords train(const std::vector<ConlluSentence>& sentences, std::ostream& log);

  bool empty() const { return dictionary_.words.empty(); }
  // Joins the tokens of doc.tokens[first..] that the perceptron puts into one word: their
  // texts with the blanks between them become one token.
  void join(Doc& doc, size_t first) const;

  void write(BinaryWriter& out) const;
  // Reads what write() wrote; throws Error (via `in`) when it is malformed.
  static SyllableWords read(BinaryReader& in);

  // Scratch of one decoding pass, reused between runs.
  struct Run {
    std::vector<std::string_view> syllables;  // as written
    std::vector<std::string> lower;
    std::vector<char> shapes;
    void set(const std::vector<std::string_view>& written);
  };
  // The word read so far: lower case, syllables joined by one blank, and its syllable count.
  struct WordSoFar {
    std::string text;
    size_t length = 1;
    // Passes the blank before `next`: inside a word it extends the word, else starts one.
    void step(bool inside, const std::string& next);
  };
  // Features of the blank after run.syllables[i], where `word` (lower case) is the word read
  // so far, ending with that syllable, and `length` its number of syllables.
  static void features(const Run& run, size_t i, const std::string& word, size_t length,
                       const SyllableDictionary& dictionary, std::vector<uint64_t>& out);
  // Per blank of `run`: 1 when it lies inside a word.
  void decide(const Run& run, std::vector<unsigned char>& inside) const;

 private:
  SparseWeights weights_{2, {}, {}, {}};  // class 1: the blank lies inside a word
  SyllableDictionary dictionary_;
};

}  // namespace parlune::detail
