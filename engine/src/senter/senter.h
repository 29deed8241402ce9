// The "senter" component: splits running text into sentences. A binary averaged perceptron
// decides, after each token that could end a sentence, whether the next word starts one.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "base/lexicon.h"
#include "learn/sparse_weights.h"

namespace parlune::detail {

struct SenterText;

class Senter final : public Component {
 public:
  static constexpr const char* kName = "senter";
  // Tokens after which a sentence may end besides those with a sentence mark, words before a
  // word that does not go on in lower case, and greeting commas; dev chooses them per language.
  enum Candidates : uint8_t {
    kAfterAddress = 1,   // a web or e-mail address
    kBeforeOpening = 2,  // a word before opening punctuation: "(", "**", "--"
    kAfterAnyToken = 4,  // any other token before a capital or a digit
    kBeforeLower = 8,    // a word before a lower-case word: "Thanks dp", "Burger King it seems"
    kAllCandidates = 15,
  };

  // Learns from the training sentences, read as running text (documents, paragraphs or
  // blocks of sentences); `dev` chooses the optional candidates. Deterministic.
  static std::unique_ptr<Senter> train(const std::vector<ConlluSentence>& train,
                                       const std::vector<ConlluSentence>& dev, std::ostream& log) {
    return Senter::train(train, dev, Lexicon(), log);
  }
  // The same, knowing the common abbreviations of the lexicon's language besides those the
  // treebank shows.
  static std::unique_ptr<Senter> train(const std::vector<ConlluSentence>& train,
                                       const std::vector<ConlluSentence>& dev,
                                       const Lexicon& lexicon, std::ostream& log);
  // Reads the payload written by write(); throws Error (via `in`) when it is malformed.
  static std::unique_ptr<Senter> read(BinaryReader& in);
  void write(BinaryWriter& out) const override;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  // Sets sent_start on the first word of every sentence.
  void process(Doc& doc) const override;

 private:
  Senter() = default;
  // Features of the boundary after words[k], `since_start` words into its sentence.
  void features_at(const std::vector<const std::string*>& words,
                   const std::vector<unsigned char>& spaced, size_t k, size_t since_start,
                   std::vector<uint64_t>& out, std::string& lower) const;
  // Learns the weights for the candidates in candidates_ from running texts.
  void learn(const std::vector<SenterText>& texts);

  SparseWeights weights_;                          // class 1: a sentence starts after the token
  std::unordered_set<std::string> abbreviations_;  // lower case, ending in "."
  uint8_t candidates_ = 0;                         // Candidates
  bool context_ = false;  // the features of the candidate's kind and the words around it too
};

// Running texts made of the gold sentences: a document, else a paragraph, else a block of
// ten sentences each. Tests and evaluation use the same grouping.
std::vector<std::vector<const ConlluSentence*>> running_texts(
    const std::vector<ConlluSentence>& sentences);
// The same, a text starting at each comment that begins with `mark` ("# newpar"), or
// blocks of ten sentences when `mark` is empty.
std::vector<std::vector<const ConlluSentence*>> running_texts(
    const std::vector<ConlluSentence>& sentences, std::string_view mark);

}  // namespace parlune::detail
