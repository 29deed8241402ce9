// parlune-langid-train: trains the language identifier the application ships.
#include <cstdlib>
#include <iostream>

#include "langid_corpus.h"
#include "parlune/langid.h"
#include "parlune/nlp.h"

namespace {

// Printed to stdout on --help (exit 0), and to stderr on an unknown option or a missing --out or
// corpus (exit 2).
constexpr const char* kUsage =
    "usage: parlune-langid-train --out FILE [--order N] [--bits B] [--max-chars N]\n"
    "                            [--min-confidence P] [--epochs N] [--pieces N]\n"
    "                            [--learning-rate R]\n"
    "                            CODE=TRAIN.conllu[+TRAIN.conllu...] ...\n\n"
    "Trains the language identifier from the training sentences of each language.\n"
    "  --order      longest character n-gram (default 5)\n"
    "  --bits       the n-grams and words are hashed into 2^B rows (default 14)\n"
    "  --max-chars  characters read per language at most (default 3000000)\n"
    "  --min-confidence  P: a text whose best language has a confidence below P percent\n"
    "               is unclear (default 80)\n"
    "  --epochs     rounds of gradient descent (default 4)\n"
    "  --pieces     random pieces of each language's text per round (default 20000)\n"
    "  --learning-rate  first step size, falling to 0 over the training (default 0.1)\n";

// Accepts only a whole decimal string in 0..1000000000, so "12x", "" and "-3" throw; that bound
// keeps the cast to int from overflowing.
int number(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 1000000000)
    throw parlune::Error("'" + text + "' is not a number.");
  return static_cast<int>(value);
}

}  // namespace

// Options and corpus arguments may be mixed, and each corpus is read as soon as it is seen, so a
// bad file stops the run before training; every thrown error ends with exit 1.
int main(int argc, char** argv) {
  try {
    std::string out;
    parlune::LanguageIdTraining settings;
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // An option given last without its value falls through to the "--" branch and prints the
      // usage.
      const bool has_value = i + 1 < argc;
      if (arg == "--help" || arg == "-h") {
        std::cout << kUsage;
        return 0;
      } else if (arg == "--out" && has_value) {
        out = argv[++i];
      } else if (arg == "--order" && has_value) {
        settings.max_order = number(argv[++i]);
      } else if (arg == "--bits" && has_value) {
        settings.bucket_bits = number(argv[++i]);
      } else if (arg == "--max-chars" && has_value) {
        settings.max_chars = number(argv[++i]);
      } else if (arg == "--min-confidence" && has_value) {
        // Percent to fraction: 80 becomes 0.8.
        settings.min_confidence = number(argv[++i]) / 100.0;
      } else if (arg == "--epochs" && has_value) {
        settings.epochs = number(argv[++i]);
      } else if (arg == "--pieces" && has_value) {
        settings.pieces_per_language = number(argv[++i]);
      } else if (arg == "--learning-rate" && has_value) {
        settings.learning_rate = std::strtod(argv[++i], nullptr);
      } else if (arg.rfind("--", 0) == 0) {
        std::cerr << kUsage;
        return 2;
      } else {
        const parlune::langid::LanguageCorpus corpus = parlune::langid::parse_corpus_argument(arg);
        std::string joined;
        for (const std::string& sentence : parlune::langid::sentence_texts(corpus))
          joined += sentence + '\n';
        std::cerr << corpus.language << ": " << joined.size() << " bytes\n";
        // Pairs keep command-line order; naming a code twice gives two entries.
        texts.emplace_back(corpus.language, std::move(joined));
      }
    }
    if (out.empty() || texts.empty()) {
      std::cerr << kUsage;
      return 2;
    }
    // Receives every corpus text with the settings and the --out path; anything it throws is
    // reported below with exit 1.
    parlune::train_language_identifier(texts, settings, out);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "parlune-langid-train: " << e.what() << '\n';
    return 1;
  }
}
