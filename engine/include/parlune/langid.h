// Language identification: which language of the model release a text is written in.
//
// A small linear model over hashed character n-grams and words (trained from treebank text by
// `train_language_identifier`) scores the text against every language it knows. Text it cannot place (too few letters,
// mostly numbers or program code, letters of a script it never saw, or no clear winner) is
// "unknown": an empty language code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parlune {

struct LanguageGuess {
  std::string language;     // ISO 639-1 code, e.g. "de"; empty when unknown
  double confidence = 0.0;  // 0..1: the share the best language takes of the softmax of the scores
  // Why the text was not placed ("too short", "not text", "unknown script", "unclear"), or
  // empty when it was.
  std::string reason;
  // The best-scoring and the runner-up language, also when the text is unclear (empty when
  // the text was not scored).
  std::string best, second;

  bool known() const { return !language.empty(); }
};

class LanguageIdentifier {
 public:
  // Reads the identifier file at `path`. The file is outside input: it is checked whole
  // (size, checksum, every count and table size) and a bad file gives an Error naming it.
  static std::shared_ptr<const LanguageIdentifier> load(const std::string& path);
  // Same over a file image in memory (tests and fuzzers); `name` is used in messages.
  static std::shared_ptr<const LanguageIdentifier> from_image(std::string image,
                                                              const std::string& name);

  // The language of UTF-8 text (at most the first 20,000 characters are read). Invalid
  // UTF-8 gives "unknown". Safe to call from several threads at once.
  LanguageGuess identify(std::string_view text) const;

  // The language codes the identifier knows, in its file's order.
  const std::vector<std::string>& languages() const;
  // Bytes the tables take in memory.
  size_t memory_size() const;

  ~LanguageIdentifier();
  struct Tables;
  explicit LanguageIdentifier(std::unique_ptr<Tables> tables);

 private:
  std::unique_ptr<Tables> tables_;
};

// Training settings of the identifier.
struct LanguageIdTraining {
  int max_order = 5;          // n-grams of 1..max_order characters, and whole words
  int bucket_bits = 14;       // the features are hashed into 2^bucket_bits rows
  size_t max_chars = 3000000; // characters of training text read per language at most
  // A text whose best language takes less than this share of the softmax is unclear.
  double min_confidence = 0.8;
  // Gradient descent: rounds, random pieces of each language's text per round, first step.
  int epochs = 4;
  size_t pieces_per_language = 20000;
  double learning_rate = 0.1;
};

// Trains an identifier from the text of each language (pairs of ISO 639-1 code and UTF-8
// text, several pairs of one code adding up) and writes it to `path`. Throws Error on bad
// settings, invalid UTF-8 or a file that cannot be written.
void train_language_identifier(const std::vector<std::pair<std::string, std::string>>& texts,
                               const LanguageIdTraining& settings, const std::string& path);

}  // namespace parlune
