// Training of the tagger: label sets, lexicon and the two perceptron passes.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <random>
#include <unordered_map>

#include "hashing.h"
#include "parlune/nlp.h"
#include "tagger.h"
#include "tagger_internal.h"

namespace parlune::detail {

// Holds a sentence's word descriptions with their gold joint labels. earlier is filled only before
// the second pass, with one label per word from a model that did not train on that example; dev
// examples take theirs from first_.
struct Tagger::Example {
  std::vector<WordInfo> words;
  std::vector<uint32_t> gold;     // joint labels; the label count for labels training lacks
  std::vector<uint32_t> earlier;  // first-pass labels, input of the second pass
};

namespace {

// Settings are read from environment variables at static initialisation. An unset variable gives
// the fallback, and a value atof cannot parse gives 0, which for SECOND_PASS turns the second pass
// off.
double knob(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v ? std::atof(v) : fallback;
}

// Settings, chosen on EWT dev.
const int kMaxEpochs = knob("MAX_EPOCHS", 12);
constexpr int kAmbFolds = 10;  // folds for the ambiguity classes of training words
const int kPassFolds =
    knob("PASS_FOLDS", 4);  // folds for the first-pass labels the second pass learns from
const bool kSecondPass = knob("SECOND_PASS", 1) != 0;
const double kAmbShare =
    knob("AMB_SHARE", 0.1);  // a label joins a word's ambiguity class from this share on
// With the default of 1e9, a word that fails the lookup test is skipped unless it was seen that
// often, so in practice only one-label sets are made.
const uint32_t kDictCount = knob("DICT_COUNT", 1e9);  // words this frequent may only take ...
const double kDictShare = knob("DICT_SHARE", 0.005);  // ... labels with this share of their uses
const uint32_t kSureCount = knob("SURE_COUNT", 20);   // a word this frequent ...
const double kSureShare =
    knob("SURE_SHARE", 0.995);  // ... with one label this dominant is tagged by lookup
const float kMinWeight = knob("MIN_WEIGHT", 0.0);
constexpr uint32_t kSeed = 20261216;

// Label counts per lower-cased word.
using Counts = std::map<uint32_t, uint32_t>;
using Lexicon = std::unordered_map<uint64_t, Counts>;

// minus removes one fold's uses and must not exceed counts for any label, since c is unsigned. For
// example, counts {A: 8, B: 2} minus {A: 1} give A 7 and B 2 with total 9, and both reach 0.1 × 9.
// When minus equals counts, total is 0 and the result equals unknown_ambiguity().
uint64_t ambiguity_of(const Counts& counts, const Counts* minus) {
  std::vector<std::pair<uint32_t, uint32_t>> kept;
  uint32_t total = 0;
  for (const auto& [label, count] : counts) {
    uint32_t c = count;
    if (minus) {
      auto it = minus->find(label);
      if (it != minus->end()) c -= it->second;
    }
    if (c > 0) kept.push_back({label, c});
    total += c;
  }
  std::vector<uint32_t> labels;
  for (const auto& [label, c] : kept) {
    if (c >= kAmbShare * total) labels.push_back(label);
  }
  return ambiguity_hash(labels, total);
}

// An empty or "_" XPOS falls back to UPOS.
std::string fine_tag(const ConlluLine& line) {
  const std::string& x = line.cols[XPOS];
  return x.empty() || x == "_" ? line.cols[UPOS] : x;
}

// The joint name is UPOS and fine tag joined by a tab; train splits joint names back at the first
// tab.
std::string joint_name(const ConlluLine& line) { return line.cols[UPOS] + "\t" + fine_tag(line); }

}  // namespace

// Trains one averaged perceptron greedily from left to right, feeding it its own guesses rather
// than gold as prev1 and prev2. After each epoch with dev, the averaged weights decode dev and the
// epoch with the highest sum of POS and tag accuracy is kept. Without dev, it returns the last
// epoch's averages and reports epochs as the best epoch.
SparseWeights Tagger::train_pass(const std::vector<const Example*>& train,
                                 const std::vector<const Example*>& dev, bool second, int epochs,
                                 int* best_epoch, double* dev_score, std::ostream& log) const {
  uint32_t classes = static_cast<uint32_t>(joint_tag_.size());
  PerceptronTrainer trainer(classes);
  // Fixed seeds make the shuffles of each pass repeatable. The order carries over between epochs,
  // so each epoch reshuffles the previous one.
  std::mt19937 rng(kSeed + (second ? 1 : 0));
  std::vector<const Example*> order = train;
  std::vector<uint64_t> features;
  std::vector<float> scores(classes);
  std::vector<uint32_t> out;
  double best_score = -1;
  SparseWeights best;
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng() % i]);
    for (const Example* ex : order) {
      uint32_t prev1 = kNoTag, prev2 = kNoTag;
      const uint32_t* earlier = second ? ex->earlier.data() : nullptr;
      for (size_t i = 0; i < ex->words.size(); ++i) {
        context_features(ex->words.data(), ex->words.size(), i, prev1, prev2, earlier, features);
        trainer.tick();
        trainer.score(features.data(), features.size(), scores.data());
        uint32_t guess = argmax(scores.data(), classes);
        trainer.update(features.data(), features.size(), ex->gold[i], guess);
        prev2 = prev1;
        prev1 = guess;
      }
    }
    if (dev.empty()) continue;
    SparseWeights weights = trainer.averaged(kMinWeight);
    size_t total = 0, pos_ok = 0, tag_ok = 0;
    for (const Example* ex : dev) {
      out.resize(ex->words.size());
      decode(weights, ex->words.data(), ex->words.size(), second ? ex->earlier.data() : nullptr,
             out.data());
      for (size_t i = 0; i < out.size(); ++i) {
        ++total;
        // Dev labels that training lacks count in total but are never correct.
        if (ex->gold[i] >= classes) continue;
        pos_ok += joint_pos_[out[i]] == joint_pos_[ex->gold[i]];
        tag_ok += joint_tag_[out[i]] == joint_tag_[ex->gold[i]];
      }
    }
    double pos_acc = 100.0 * pos_ok / std::max<size_t>(total, 1);
    double tag_acc = 100.0 * tag_ok / std::max<size_t>(total, 1);
    log << "tagger " << (second ? "second" : "first") << " pass, epoch " << epoch << ": dev pos "
        << pos_acc << "%, tag " << tag_acc << "%, " << weights.feature_count() << " features\n";
    // best_score starts at -1, so the first epoch is always kept, and ties keep the earlier epoch:
    // sums of 190.1, 191.4 and 191.4 keep epoch 2.
    if (pos_acc + tag_acc > best_score) {
      best_score = pos_acc + tag_acc;
      best = std::move(weights);
      if (best_epoch) *best_epoch = epoch;
    }
  }
  // Without dev, dev_score stays -1.
  if (dev_score) *dev_score = best_score;
  if (dev.empty()) {
    if (best_epoch) *best_epoch = epochs;
    return trainer.averaged(kMinWeight);
  }
  return best;
}

// The stages run in this order: label ids, examples with out-of-fold classes, the model lexicon,
// dev read through that lexicon, the first pass, then per-fold first-pass labels and the second
// pass.
std::unique_ptr<Tagger> Tagger::train(const std::vector<ConlluSentence>& train,
                                      const std::vector<ConlluSentence>& dev, std::ostream& log) {
  std::unique_ptr<Tagger> tagger(new Tagger());
  // Label sets, in sorted order so that training is deterministic.
  std::map<std::string, uint32_t> joint_ids, tag_ids, pos_ids;
  for (const auto& s : train) {
    for (const auto& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      joint_ids[joint_name(line)] = 0;
      tag_ids[fine_tag(line)] = 0;
      pos_ids[line.cols[UPOS]] = 0;
    }
  }
  if (joint_ids.empty()) throw Error("The training data holds no tagged words.");
  // The space tag gets a fine-tag id even when training never uses it, though no joint label maps
  // to it unless the training data does.
  tag_ids[kSpaceTag] = 0;
  for (auto& [name, id] : tag_ids) {
    id = static_cast<uint32_t>(tagger->labels_.size());
    tagger->labels_.push_back(name);
  }
  for (auto& [name, id] : pos_ids) {
    id = static_cast<uint32_t>(tagger->coarse_.size());
    tagger->coarse_.push_back(name);
  }
  // Joint ids follow the sorted joint names; "NOUN\tNN" maps to the index of NOUN in coarse_ and
  // of NN in labels_.
  for (auto& [name, id] : joint_ids) {
    id = static_cast<uint32_t>(tagger->joint_tag_.size());
    size_t tab = name.find('\t');
    tagger->joint_pos_.push_back(pos_ids.at(name.substr(0, tab)));
    tagger->joint_tag_.push_back(tag_ids.at(name.substr(tab + 1)));
  }
  uint32_t classes = static_cast<uint32_t>(joint_ids.size());

  // Examples and lexicons (whole set and per fold).
  std::string lower, scratch;
  std::vector<Example> examples;
  std::vector<int> fold_of;
  Lexicon lexicon;
  std::vector<Lexicon> fold_lexicons(kAmbFolds);
  // Folds go by sentence index, so all the words of a sentence share one fold. Sentences without
  // words give no example but still advance si.
  for (size_t si = 0; si < train.size(); ++si) {
    Example ex;
    for (const auto& line : train[si].lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      ex.words.emplace_back();
      describe_word(line.cols[FORM], lower, scratch, ex.words.back());
      ex.gold.push_back(joint_ids.at(joint_name(line)));
      lexicon[ex.words.back().lower][ex.gold.back()]++;
      fold_lexicons[si % kAmbFolds][ex.words.back().lower][ex.gold.back()]++;
    }
    if (ex.words.empty()) continue;
    fold_of.push_back(static_cast<int>(si % kAmbFolds));
    examples.push_back(std::move(ex));
  }
  // Ambiguity classes of training words come from the other folds, so that they look like
  // those of new text.
  for (size_t e = 0; e < examples.size(); ++e) {
    const Lexicon& own = fold_lexicons[fold_of[e]];
    for (WordInfo& w : examples[e].words)
      w.amb = ambiguity_of(lexicon.at(w.lower), &own.at(w.lower));
  }
  // Lexicon of the model: every training word's class, and the label sets of frequent words.
  {
    std::vector<uint64_t> keys;
    for (const auto& kv : lexicon) keys.push_back(kv.first);
    // The keys are sorted because unordered_map order is unspecified, which keeps the tables
    // deterministic.
    std::sort(keys.begin(), keys.end());
    std::map<uint64_t, uint32_t> amb_index;
    std::vector<std::pair<uint64_t, uint32_t>> word_amb, allowed;
    std::map<std::vector<uint32_t>, uint32_t> set_ids;
    for (uint64_t key : keys) {
      const Counts& counts = lexicon.at(key);
      uint64_t amb = ambiguity_of(counts, nullptr);
      // Equal class hashes share one entry of amb_values_, and word_amb stores that index.
      auto [it, added] = amb_index.emplace(amb, static_cast<uint32_t>(tagger->amb_values_.size()));
      if (added) tagger->amb_values_.push_back(amb);
      word_amb.push_back({key, it->second});
      uint32_t total = 0, best = 0, best_label = 0;
      for (const auto& [label, c] : counts) {
        total += c;
        if (c > best) best = c, best_label = label;
      }
      std::vector<uint32_t> labels;
      // The lookup test needs 20 or more uses with the top label at 99.5% or more of them. 200
      // uses with 199 pass (199 ≥ 199), while 100 with 99 fail (99 < 99.5). A tie for top keeps
      // the lower label id.
      if (total >= kSureCount && best >= kSureShare * total) {
        labels.push_back(best_label);
      } else if (total < kDictCount) {
        continue;
      } else {
        for (const auto& [label, c] : counts) {
          if (c >= kDictShare * total) labels.push_back(label);
        }
      }
      // Identical label sets share an id. set_labels_ holds the sets back to back and set_ends_
      // holds the end offset of each, so set k runs from the previous end (0 for the first set) to
      // set_ends_[k].
      auto [set, added_set] = set_ids.emplace(labels, static_cast<uint32_t>(set_ids.size()));
      if (added_set) {
        tagger->set_labels_.insert(tagger->set_labels_.end(), labels.begin(), labels.end());
        tagger->set_ends_.push_back(static_cast<uint32_t>(tagger->set_labels_.size()));
      }
      allowed.push_back({key, set->second});
    }
    tagger->word_amb_ = KeyTable(word_amb);
    tagger->allowed_ = KeyTable(allowed);
  }

  // Dev set, described like new text.
  std::vector<Example> dev_examples;
  for (const auto& s : dev) {
    Example ex;
    for (const auto& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      ex.words.emplace_back();
      describe_word(line.cols[FORM], lower, scratch, ex.words.back());
      auto it = joint_ids.find(joint_name(line));
      // Joint labels that training lacks get the out-of-range id classes, which is scored as
      // wrong.
      ex.gold.push_back(it == joint_ids.end() ? classes : it->second);
    }
    // Dev classes come from the model lexicon built above, not from fold counts.
    tagger->lookup_ambiguity(ex.words.data(), ex.words.size());
    if (!ex.words.empty()) dev_examples.push_back(std::move(ex));
  }
  std::vector<const Example*> all, dev_all;
  for (const Example& ex : examples) all.push_back(&ex);
  for (const Example& ex : dev_examples) dev_all.push_back(&ex);

  int first_epochs = 0;
  double first_score = 0;
  tagger->first_ =
      tagger->train_pass(all, dev_all, false, kMaxEpochs, &first_epochs, &first_score, log);
  log << "tagger first pass: kept epoch " << first_epochs << "\n";
  // There is no second pass when the setting is off, when there is no dev to judge it, or when
  // there are fewer examples than folds; second_ is then left as constructed.
  if (!kSecondPass || dev_all.empty() || examples.size() < static_cast<size_t>(kPassFolds)) {
    return tagger;
  }

  // The second pass learns from first-pass labels of words the first pass was not trained
  // on (each fold tagged by a model of the other folds), so that they carry real errors.
  for (int fold = 0; fold < kPassFolds; ++fold) {
    std::vector<const Example*> part;
    for (size_t e = 0; e < examples.size(); ++e) {
      if (static_cast<int>(e % kPassFolds) != fold) part.push_back(&examples[e]);
    }
    SparseWeights weights =
        tagger->train_pass(part, {}, false, first_epochs, nullptr, nullptr, log);
    for (size_t e = fold; e < examples.size(); e += kPassFolds) {
      Example& ex = examples[e];
      ex.earlier.resize(ex.words.size());
      tagger->decode(weights, ex.words.data(), ex.words.size(), nullptr, ex.earlier.data());
    }
    log << "tagger: first-pass labels of fold " << fold + 1 << " of " << kPassFolds << "\n";
  }
  // Dev takes its earlier labels from first_, the model trained on every example.
  for (Example& ex : dev_examples) {
    ex.earlier.resize(ex.words.size());
    tagger->decode(tagger->first_, ex.words.data(), ex.words.size(), nullptr, ex.earlier.data());
  }
  int second_epochs = 0;
  double second_score = 0;
  SparseWeights second =
      tagger->train_pass(all, dev_all, true, kMaxEpochs, &second_epochs, &second_score, log);
  // The second pass is kept only if its best dev sum strictly beats the first pass's; otherwise
  // second_ is left untouched.
  if (second_score > first_score) {
    tagger->second_ = std::move(second);
    log << "tagger second pass: kept epoch " << second_epochs << "\n";
  } else {
    log << "tagger second pass: dropped (no gain on dev)\n";
  }
  return tagger;
}

}  // namespace parlune::detail
