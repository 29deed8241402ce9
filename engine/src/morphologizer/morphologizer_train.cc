// Training of the morphologizer: the feature table, the settled words and the averaged
// perceptron that chooses each feature's value.
#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <unordered_map>

#include "base/hashing.h"
#include "morphologizer/morphologizer.h"
#include "parlune/nlp.h"
#include "learn/argmax.h"

namespace parlune::detail {

// One sentence for training or evaluation. gold holds, per word, one class per slot of its POS
// starting at gold_at[i]; a word whose POS training never saw gets a gold_at entry but no classes.
struct Morphologizer::Example {
  std::vector<WordInfo> words;
  std::vector<uint32_t> pos;         // gold POS (kNoPos: one training never saw)
  std::vector<uint32_t> gold;        // per word, one class per slot of its POS
  std::vector<size_t> gold_at;
  std::vector<std::string> feats;    // gold FEATS, "" for none
};

namespace {

// Settings, chosen on the dev sets of rich-morphology treebanks (UFeats).
constexpr int kMaxEpochs = 12;  // the best epoch on dev is kept
// The first model fixes the epoch count on dev. kModels - 1 more are then trained for that many
// epochs with seeds kSeed + 1 and up, and quantize combines them all.
constexpr int kModels = 2;           // models averaged (each trained in a different sentence order)
constexpr double kMinShare = 0.0075;
constexpr uint32_t kSeed = 20261217;
// A word's features for one POS are settled by lookup when it had that POS this often, with
// one set of features this dominant and at most kSettledOthers times another.
constexpr uint32_t kSettledCount = 20;
// Example: 150 uses with 148 for the best set fail, since 148 < 0.99 × 150 = 148.5. 200 uses with
// 198 pass both the share and the kSettledOthers bound. Below 100 uses, the share allows no other
// set at all.
constexpr double kSettledShare = 0.99;
constexpr uint32_t kSettledOthers = 2;

std::string gold_feats(const ConlluLine& line) {
  // CoNLL-U writes "_" for no features; this maps it to the empty text used throughout.
  return line.cols[FEATS] == "_" ? std::string() : line.cols[FEATS];
}

}  // namespace

// Decodes each dev sentence from its gold POS and compares the FEATS text with the gold text. It
// returns a percentage, or 0 when there are no words.
double Morphologizer::evaluate(const SparseWeights& weights,
                               const std::vector<Example>& dev) const {
  size_t total = 0, right = 0;
  Scratch scratch;
  std::vector<uint32_t> pos;
  std::string text;
  for (const Example& ex : dev) {
    // A copy, since decode writes its POS guesses into the array.
    pos = ex.pos;
    // A POS training never saw cannot be given: such words count as wrong.
    decode(weights, ex.words.data(), pos.data(), pos.size(), scratch);
    for (size_t i = 0; i < pos.size(); ++i) {
      ++total;
      if (ex.pos[i] == FeatureTable::kNoPos) continue;
      table_.feats_text(pos[i], scratch.chosen.data() + scratch.chosen_at[i], text);
      right += text == ex.feats[i];
    }
  }
  return total ? 100.0 * right / total : 0;
}

RawWeights Morphologizer::train_weights(const std::vector<Example>& train,
                                        const std::vector<Example>& dev, int epochs,
                                        uint32_t seed, int* best_epoch, std::ostream& log) const {
  const uint32_t classes = table_.classes();
  PerceptronTrainer trainer(classes);
  std::mt19937 rng(seed);
  std::vector<const Example*> order;
  for (const Example& ex : train) order.push_back(&ex);
  std::vector<uint64_t> features;
  std::vector<int64_t> scores(classes);
  std::vector<uint32_t> left, chosen;
  BestEpoch best;
  // Each epoch walks the sentences in a fresh order drawn from rng, which is seeded, so runs
  // repeat.
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    shuffle_order(order, rng);
    for (const Example* ex : order) {
      MorphContext c;
      c.words = ex->words.data();
      c.pos = ex->pos.data();
      c.n = ex->words.size();
      uint32_t prev1 = FeatureTable::kNoPos, prev2 = FeatureTable::kNoPos;
      left.clear();
      for (size_t i = 0; i < c.n; ++i) {
        // Each word gets two perceptron steps on the one trainer: a POS step, then a feature step.
        trainer.tick();
        // The POS, as where no component gave one.
        features.clear();
        pos_features(c, i, prev1, prev2, features);
        trainer.score(features.data(), features.size(), scores.data());
        // Arg max over the POS classes only, with the first winning ties.
        uint32_t guess = 0;
        for (uint32_t p = 1; p < table_.pos_count(); ++p)
          if (scores[p] > scores[guess]) guess = p;
        trainer.update(features.data(), features.size(), c.pos[i], guess);
        prev2 = prev1;
        // The guess, not the gold POS, feeds prev1 and prev2, so training sees the kind of context
        // decode builds.
        prev1 = guess;
        // Each feature, given the gold POS.
        const uint32_t pos = c.pos[i];
        // The feature step uses the gold POS from c.pos, with the adposition and the previous
        // word's values computed as in decode.
        c.adposition = adposition_before(c, i, adposition_);
        c.left = left.data();
        c.left_count = left.size();
        features.clear();
        morph_features(c, i, features);
        trainer.score(features.data(), features.size(), scores.data());
        const FeatureTable::Slot* begin = table_.slots_begin(pos);
        const FeatureTable::Slot* end = table_.slots_end(pos);
        const uint32_t* gold = ex->gold.data() + ex->gold_at[i];
        chosen.resize(end - begin);
        // The prediction is a whole training label; each slot then gets its own update against its
        // gold class.
        best_combination(pos, scores.data(), chosen.data());
        for (size_t k = 0; k < chosen.size(); ++k)
          trainer.update(features.data(), features.size(), gold[k], chosen[k]);
        left.clear();
        // left takes the predicted set values, not the gold ones, matching what decode passes to
        // the next word.
        for (uint32_t k : chosen)
          if (!table_.is_unset(k)) left.push_back(k);
      }
    }
    // Without dev no epoch is scored; the final averaged weights are returned, and *best_epoch
    // reports the epoch count.
    if (dev.empty()) continue;
    RawWeights raw = trainer.averaged_raw();
    // Scored after the same quantize step the saved model goes through.
    const double acc = evaluate(quantize(classes, {raw}, kMinShare), dev);
    log << "morphologizer epoch " << epoch << ": dev features " << acc << "%\n";
    best.offer(epoch, acc, std::move(raw));
  }
  if (best_epoch) *best_epoch = dev.empty() ? epochs : best.epoch;
  return dev.empty() ? trainer.averaged_raw() : std::move(best.weights);
}

std::unique_ptr<Morphologizer> Morphologizer::train(const std::vector<ConlluSentence>& train,
                                                    const std::vector<ConlluSentence>& dev,
                                                    std::ostream& log) {
  std::unique_ptr<Morphologizer> m(new Morphologizer());
  m->table_ = FeatureTable::learn(train);
  const FeatureTable& table = m->table_;

  // Examples; the labels (POS and features) training saw, with their counts per word.
  std::string lower, scratch, text;
  std::map<std::pair<std::string, std::string>, uint32_t> combo_ids;  // (POS, FEATS)
  std::unordered_map<uint64_t, std::map<std::pair<std::string, std::string>, uint32_t>> counts;
  size_t reordered = 0;
  // For training, gold FEATS are rewritten through the table into its order, counted in
  // `reordered` when that changes them, and recorded as a label and in counts per lower-cased
  // form. Dev examples keep their raw gold text.
  auto make_examples = [&](const std::vector<ConlluSentence>& sentences, bool training) {
    std::vector<Example> out;
    for (const ConlluSentence& s : sentences) {
      Example ex;
      for (const ConlluLine& line : s.lines) {
        if (line.kind != ConlluLine::Kind::Word) continue;
        ex.words.emplace_back();
        describe_word(line.cols[FORM], lower, scratch, ex.words.back());
        const uint32_t pos = table.find_pos(line.cols[UPOS]);
        ex.pos.push_back(pos);
        ex.feats.push_back(gold_feats(line));
        ex.gold_at.push_back(ex.gold.size());
        // An unseen POS gets no gold classes, but the word stays in the sentence as context.
        if (pos == FeatureTable::kNoPos) continue;
        ex.gold.resize(ex.gold.size() + (table.slots_end(pos) - table.slots_begin(pos)));
        table.classes_of(pos, ex.feats.back(), ex.gold.data() + ex.gold_at.back());
        if (!training) continue;
        table.feats_text(pos, ex.gold.data() + ex.gold_at.back(), text);
        reordered += text != ex.feats.back();
        combo_ids[{line.cols[UPOS], text}] = 0;
        counts[ex.words.back().lower][{line.cols[UPOS], text}]++;
      }
      if (ex.words.empty()) continue;
      // Runs over the whole sentence once all its words are described.
      describe_context(ex.words.data(), ex.words.size());
      out.push_back(std::move(ex));
    }
    return out;
  };
  const std::vector<Example> examples = make_examples(train, true);
  const std::vector<Example> dev_examples = make_examples(dev, false);
  // No label means no training word had a POS the table knows.
  if (combo_ids.empty()) throw Error("The training data holds no tagged words.");
  if (reordered)
    log << "morphologizer: " << reordered << " training words' FEATS are written in another order\n";
  // std::map iterates by (POS name, FEATS), so ids are given in that order. With the table's POS
  // sorted by name, label_pos_ comes out non-decreasing, as index() requires.
  for (auto& [combo, id] : combo_ids) {
    id = static_cast<uint32_t>(m->label_pos_.size());
    m->label_pos_.push_back(table.find_pos(combo.first));
    m->label_feats_.push_back(combo.second);
  }
  {
    std::vector<std::pair<uint64_t, uint32_t>> settled;
    std::vector<uint64_t> keys;
    for (const auto& kv : counts) keys.push_back(kv.first);
    // Sorting the keys makes the settled list independent of the hash map's iteration order.
    std::sort(keys.begin(), keys.end());
    for (uint64_t key : keys) {
      struct PosCounts {
        uint32_t total = 0, best = 0, best_label = 0;
      };
      std::map<uint32_t, PosCounts> by_pos;
      for (const auto& [combo, c] : counts.at(key)) {
        const uint32_t label = combo_ids.at(combo);
        PosCounts& p = by_pos[m->label_pos_[label]];
        p.total += c;
        // On equal counts, the first label in map order stays best.
        if (c > p.best) p.best = c, p.best_label = label;
      }
      for (const auto& [pos, p] : by_pos) {
        if (p.total >= kSettledCount && p.best >= kSettledShare * p.total &&
            p.total - p.best <= kSettledOthers)
          settled.push_back({settled_key(key, pos), p.best_label});
      }
    }
    m->settled_ = KeyTable(settled);
  }
  // With no reader, a failed check throws Error directly.
  m->index(nullptr);
  log << "morphologizer: " << table.pos_count() << " POS, " << table.classes() - table.pos_count()
      << " feature values, " << table.slot_count() << " POS features, " << m->labels_.size()
      << " labels, " << m->settled_.size() << " settled words\n";

  int epochs = kMaxEpochs;
  std::vector<RawWeights> parts;
  // The first model trains with dev and reports the epoch it kept through `epochs`.
  parts.push_back(m->train_weights(examples, dev_examples, kMaxEpochs, kSeed, &epochs, log));
  log << "morphologizer: kept epoch " << epochs << "\n";
  for (int k = 1; k < kModels; ++k)
    parts.push_back(m->train_weights(examples, {}, epochs, kSeed + k, nullptr, log));
  m->weights_ = quantize(table.classes(), parts, kMinShare);
  if (kModels > 1 && !dev_examples.empty())
    log << "morphologizer: mean of " << kModels << " models: dev features "
        << m->evaluate(m->weights_, dev_examples) << "%\n";
  return m;
}

}  // namespace parlune::detail
