// Learning which occurrences of an ambiguous written form are multiword tokens.
#include <algorithm>
#include <ostream>
#include <random>

#include "base/text_features.h"
#include "learn/perceptron.h"
#include "tokenizer/multiword_choice.h"

namespace parlune::detail {
namespace {

// Number of passes over all occurrences, each in a new shuffled order.
constexpr int kEpochs = 10;
constexpr double kMinShare = 0.001;
constexpr uint32_t kSeed = 20261217;

struct Occurrence {
  std::string form, before2, before, after, after2;
  bool starts = false;
  uint32_t range = 0;  // 1: written as a range of words
};

}  // namespace

MultiwordChoice MultiwordChoice::train(const std::vector<ConlluSentence>& sentences,
                                       const std::vector<std::string>& ambiguous,
                                       std::ostream& log) {
  MultiwordChoice result;
  // With no forms to learn, the result keeps no forms, so empty() is true and nothing is trained.
  if (ambiguous.empty()) return result;
  // Holds the forms as given; the units below are lower-cased, so a form given with capitals never
  // matches.
  const std::unordered_set<std::string> forms(ambiguous.begin(), ambiguous.end());
  std::vector<Occurrence> occurrences;
  std::vector<std::string> words;
  // One unit per token of a sentence: a multiword range with the indices of the words it covers,
  // or a word outside any range.
  struct Unit {
    std::string written;  // the range as written, or the word
    size_t first, last;   // its words
    bool range;
  };
  std::vector<Unit> units;
  for (const ConlluSentence& s : sentences) {
    words.clear();
    units.clear();
    size_t range_left = 0;
    for (const ConlluLine& l : s.lines) {
      if (l.kind == ConlluLine::Kind::MultiwordToken) {
        const std::string& id = l.cols[ID];
        const size_t dash = id.find('-');
        // The ID of a range reads "first-last": "3-4" gives 4 - 3 + 1 = 2. Its words come after
        // the range line, so they are the next ones pushed, from words.size() to words.size() +
        // count - 1.
        const size_t count = std::stoul(id.substr(dash + 1)) - std::stoul(id.substr(0, dash)) + 1;
        units.push_back({lower_utf8(l.cols[FORM]), words.size(), words.size() + count - 1, true});
        // The next `count` word lines belong to this range and so do not become units of their
        // own.
        range_left = count;
      } else if (l.kind == ConlluLine::Kind::Word) {
        words.push_back(lower_utf8(l.cols[FORM]));
        if (range_left > 0)
          --range_left;
        else
          units.push_back({words.back(), words.size() - 1, words.size() - 1, false});
      }
    }
    for (const Unit& u : units) {
      // Only the forms asked for are learnt; a range that claims words past the end of the
      // sentence is left out, since its neighbours cannot be read.
      if (!forms.count(u.written) || u.last >= words.size()) continue;
      Occurrence o;
      o.form = u.written;
      o.range = u.range ? 1 : 0;
      // Here only the first unit of a sentence counts as starting one.
      o.starts = u.first == 0;
      if (u.first >= 1) o.before = words[u.first - 1];
      if (u.first >= 2) o.before2 = words[u.first - 2];
      if (u.last + 1 < words.size()) o.after = words[u.last + 1];
      if (u.last + 2 < words.size()) o.after2 = words[u.last + 2];
      occurrences.push_back(std::move(o));
    }
  }
  PerceptronTrainer trainer(2);
  std::vector<size_t> order(occurrences.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The fixed seed makes the shuffles, and so the weights, the same on every run over the same
  // treebank.
  std::mt19937 rng(kSeed);
  std::vector<uint64_t> keys;
  int64_t scores[2];
  for (int epoch = 0; epoch < kEpochs; ++epoch) {
    shuffle_order(order, rng);
    for (size_t q : order) {
      const Occurrence& o = occurrences[q];
      // The features read only the form and its neighbours, never the words inside a range, so a
      // form looks alike whether the treebank wrote it as a range or as one word.
      features({o.form, o.before2, o.before, o.after, o.after2, o.starts}, keys);
      trainer.tick();
      trainer.score(keys.data(), keys.size(), scores);
      // The gold class is o.range (1 for a range); the guess takes class 1 when both scores are
      // equal.
      trainer.update(keys.data(), keys.size(), o.range, scores[1] >= scores[0] ? 1 : 0);
    }
  }
  // The forms kept are exactly those asked for, sorted, including any that never occurred in the
  // treebank.
  result.forms_ = ambiguous;
  std::sort(result.forms_.begin(), result.forms_.end());
  result.form_set_.insert(result.forms_.begin(), result.forms_.end());
  // kMinShare goes to averaged(), whose result becomes the model's weights.
  result.weights_ = trainer.averaged(kMinShare);
  log << "multiword choice: " << result.forms_.size() << " ambiguous forms, "
      << occurrences.size() << " occurrences, " << result.weights_.feature_count()
      << " features\n";
  return result;
}

}  // namespace parlune::detail
