// Learning which blank-separated syllables form words.
#include <ostream>
#include <random>

#include "learn/perceptron.h"
#include "tokenizer/syllable_words.h"

namespace parlune::detail {
namespace {

// Passes over all sequences, each in a new shuffled order; the fixed seed makes the shuffles the
// same on every run.
constexpr int kEpochs = 6;
// Sentence s belongs to fold s % kFolds; example: sentence 7 is in fold 2 and its words go into
// the dictionaries of folds 0, 1, 3 and 4.
constexpr int kFolds = 5;
constexpr double kMinShare = 0.001;
constexpr uint32_t kSeed = 20261217;
// Words with blanks must be at least this share of the words for the joining to be learnt:
// elsewhere they are rare exceptions ("a priori", "100 000") and blanks always split.
constexpr double kMinShareOfWords = 0.05;

// Syllables of a sentence's words in runs with one blank between them, and per blank whether
// it lies inside a word.
struct Sequence {
  std::vector<std::string> syllables;
  // Per blank, 1 inside a word and 0 between words; the training loop reads inside[i] for the
  // blank after syllable i.
  std::vector<unsigned char> inside;
  int fold = 0;
};

// Example: "Hà Nội" then "đẹp" with a space between gives syllables [hà, nội, đẹp] and inside [1,
// 0].
void split_words(const ConlluSentence& sentence, int fold, std::vector<Sequence>& out) {
  for (const ConlluLine& l : sentence.lines)
    if (l.kind == ConlluLine::Kind::MultiwordToken) return;  // not a way of writing words here
  Sequence current;
  current.fold = fold;
  auto close = [&]() {
    // A sequence needs two syllables for a blank to learn from.
    if (current.syllables.size() >= 2) out.push_back(current);
    current.syllables.clear();
    current.inside.clear();
  };
  for (const ConlluLine& l : sentence.lines) {
    if (l.kind != ConlluLine::Kind::Word) continue;
    const std::string& form = l.cols[FORM];
    // The blank between two words of one sequence is a split, label 0.
    if (!current.syllables.empty()) current.inside.push_back(0);
    size_t from = 0;
    for (size_t blank = form.find(' ');; blank = form.find(' ', from)) {
      const std::string part = form.substr(from, blank == std::string::npos ? blank : blank - from);
      if (part.empty()) {  // not one blank between syllables: the word is left out
        close();
        break;
      }
      current.syllables.push_back(part);
      if (blank == std::string::npos) break;
      current.inside.push_back(1);
      from = blank + 1;
    }
    // A word with no space after it ends the sequence, since the tokenizer would see no blank
    // there.
    if (has_no_space_after(l.cols[MISC])) close();
  }
  close();
}

}  // namespace

SyllableWords SyllableWords::train(const std::vector<ConlluSentence>& sentences,
                                   std::ostream& log) {
  SyllableWords result;
  size_t words = 0, with_blanks = 0;
  std::vector<SyllableDictionary> folds(kFolds);
  std::string lower;
  for (size_t s = 0; s < sentences.size(); ++s)
    for (const ConlluLine& l : sentences[s].lines) {
      if (l.kind != ConlluLine::Kind::Word) continue;
      ++words;
      const std::string& form = l.cols[FORM];
      if (form.find(' ') == std::string::npos) continue;
      ++with_blanks;
    }
  // Example: of 1000 words at least 50 must hold blanks; below that the result stays empty and
  // joins nothing.
  if (words == 0 || with_blanks < kMinShareOfWords * static_cast<double>(words)) return result;

  std::vector<Sequence> sequences;
  for (size_t s = 0; s < sentences.size(); ++s) {
    const int fold = static_cast<int>(s % kFolds);
    for (const ConlluLine& l : sentences[s].lines) {
      if (l.kind != ConlluLine::Kind::Word) continue;
      SyllableDictionary::lower(l.cols[FORM], lower);
      // Forms with a blank at an end or two blanks in a row are left out of every dictionary, as
      // read() would reject them.
      if (lower.front() == ' ' || lower.back() == ' ' || lower.find("  ") != std::string::npos)
        continue;
      // The full dictionary is the one saved with the model and used when joining.
      result.dictionary_.add_word(lower);
      for (int f = 0; f < kFolds; ++f)
        if (f != fold) folds[f].add_word(lower);
    }
    split_words(sentences[s], fold, sequences);
  }

  PerceptronTrainer trainer(2);
  std::vector<size_t> order(sequences.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 rng(kSeed);
  std::vector<uint64_t> keys;
  std::vector<std::string_view> written;
  Run run;
  int64_t scores[2];
  for (int epoch = 0; epoch < kEpochs; ++epoch) {
    shuffle_order(order, rng);
    for (size_t q : order) {
      const Sequence& seq = sequences[q];
      // The views point into seq.syllables, which outlives this pass over the sequence.
      written.assign(seq.syllables.begin(), seq.syllables.end());
      run.set(written);
      // Starts with the first syllable, as decide() does.
      WordSoFar word{run.lower[0]};
      for (size_t i = 0; i + 1 < run.lower.size(); ++i) {
        features(run, i, word.text, word.length, folds[seq.fold], keys);
        trainer.tick();
        trainer.score(keys.data(), keys.size(), scores);
        // Ties split, as in decide().
        const uint32_t guess = scores[1] > scores[0] ? 1 : 0;
        trainer.update(keys.data(), keys.size(), seq.inside[i], guess);
        // Steps with the gold label, not the guess, so the word read so far follows the treebank's
        // words during training, while decide() follows its own choices.
        word.step(seq.inside[i], run.lower[i + 1]);
      }
    }
  }
  result.weights_ = trainer.averaged(kMinShare);
  log << "syllable words: " << with_blanks << " of " << words << " words have blanks, "
      << result.dictionary_.words.size() << " in the dictionary, "
      << result.weights_.feature_count() << " features\n";
  return result;
}

}  // namespace parlune::detail
