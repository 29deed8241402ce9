/*
 * Trains and runs a part-of-speech tagger whose averaged perceptron predicts one joint label
 * (coarse POS plus fine tag) per word, greedily left to right, with the two previous labels as
 * context. Training first builds sorted label tables and a lexicon of label counts per lower-cased
 * word. Ambiguity classes for training words come from the other folds. Words that are frequent
 * and nearly always carry one label are tagged by lookup. Shuffled epochs follow, and the averaged
 * weights with the best dev score are kept. save() and load() write and read the tables in one
 * fixed order, and load() checks that the indexes are in range.
 */
#include "tagger.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <unordered_map>

#include "hashing.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

// The file kind and version that save() writes and load() requires.
constexpr const char* kKind = "TAGR";
constexpr uint32_t kVersion = 1;
constexpr const char* kSpaceTag = "_SP";

// Training settings (chosen on EWT dev).
constexpr int kMaxEpochs = 12;
constexpr int kFolds = 10;
constexpr double kAmbShare = 0.1;     // a tag joins a word's ambiguity class from this share on
constexpr uint32_t kSureCount = 20;   // a word this frequent ...
constexpr double kSureShare = 0.995;  // ... with one label this dominant is tagged by lookup
constexpr float kMinWeight = 0.0f;
// Seeds the shuffle of sentence order, so two runs on the same data give the same model.
constexpr uint32_t kSeed = 20261216;

// Label counts per lower-cased word.
using Counts = std::map<uint32_t, uint32_t>;
using Lexicon = std::unordered_map<uint64_t, Counts>;

// Hashes the labels that hold at least kAmbShare of a word's count, together with the total. With
// `minus`, one fold's counts are subtracted first. For counts {A:19, B:1} the total is 20 and the
// threshold is 2, so only A is kept. For {A:9, B:1} the threshold is 1, so both are kept.
uint64_t ambiguity_of(const Counts& counts, const Counts* minus) {
  std::vector<std::pair<uint32_t, uint32_t>> kept;
  uint32_t total = 0;
  for (const auto& [label, count] : counts) {
    uint32_t c = count;
    if (minus) {
      auto it = minus->find(label);
      // The fold lexicon was counted alongside the whole lexicon, so its counts never exceed these
      // and the subtraction cannot wrap.
      if (it != minus->end()) c -= it->second;
    }
    if (c > 0) kept.push_back({label, c});
    total += c;
  }
  std::vector<uint32_t> labels;
  for (const auto& [label, c] : kept) {
    if (c >= kAmbShare * total) labels.push_back(label);
  }
  // When every count is subtracted, `labels` is empty and `total` is 0, which gives exactly
  // kUnknownAmbiguity.
  return ambiguity_hash(labels, total);
}

// The class of a word the lexicon lacks.
const uint64_t kUnknownAmbiguity = ambiguity_hash({}, 0);

struct Example {
  std::vector<WordInfo> words;
  std::vector<uint32_t> gold;
};

// The fine tag is XPOS, or UPOS when XPOS is empty or "_".
std::string fine_tag(const ConlluLine& line) {
  const std::string& x = line.cols[XPOS];
  return x.empty() || x == "_" ? line.cols[UPOS] : x;
}

}  // namespace

const std::vector<std::string>& Tagger::labels() const { return labels_; }

// word_amb_ maps the lower-cased word hash to an index into amb_values_. Words missing from it get
// the unknown class.
void Tagger::lookup_ambiguity(WordInfo* words, size_t n) const {
  for (size_t i = 0; i < n; ++i) {
    uint32_t a = word_amb_.find(words[i].lower);
    words[i].amb = a == KeyTable::kMissing ? kUnknownAmbiguity : amb_values_[a];
  }
}

// A word found in sure_ takes its stored label without scoring, but that label still becomes
// context for the next words. The buffers are thread_local, so concurrent calls on one const
// tagger do not share them.
void Tagger::tag_words(const WordInfo* words, size_t n, uint32_t* out) const {
  thread_local std::vector<uint64_t> features;
  thread_local std::vector<float> scores;
  uint32_t classes = weights_.classes();
  scores.resize(classes);
  uint32_t prev1 = kNoTag, prev2 = kNoTag;
  for (size_t i = 0; i < n; ++i) {
    uint32_t label = sure_.find(words[i].lower);
    if (label == KeyTable::kMissing) {
      context_features(words, n, i, prev1, prev2, features);
      std::fill(scores.begin(), scores.end(), 0.0f);
      for (uint64_t f : features) weights_.add(f, scores.data());
      label = argmax(scores.data(), classes);
    }
    out[i] = label;
    prev2 = prev1;
    prev1 = label;
  }
}

// Space tokens get "_SP" and "SPACE" directly and are not tagged. `where` maps each tagged word
// back to its token index.
void Tagger::process(Doc& doc) const {
  thread_local std::vector<WordInfo> words;
  thread_local std::vector<size_t> where;
  thread_local std::vector<uint32_t> predicted;
  thread_local std::string lower, scratch;
  words.clear();
  where.clear();
  size_t n = doc.tokens.size();
  doc.pos_guess.assign(n, std::string());
  for (size_t i = 0; i < n; ++i) {
    // is_space may be shorter than tokens; a token past its end counts as a word.
    if (i < doc.is_space.size() && doc.is_space[i]) {
      doc.tokens[i].tag = kSpaceTag;
      doc.pos_guess[i] = "SPACE";
      continue;
    }
    where.push_back(i);
    words.emplace_back();
    describe_word(doc.tokens[i].text, lower, scratch, words.back());
  }
  lookup_ambiguity(words.data(), words.size());
  predicted.resize(words.size());
  tag_words(words.data(), words.size(), predicted.data());
  for (size_t k = 0; k < where.size(); ++k) {
    doc.tokens[where[k]].tag = labels_[joint_tag_[predicted[k]]];
    doc.pos_guess[where[k]] = coarse_[joint_pos_[predicted[k]]];
  }
}

// Every map below is ordered by name, so the label indexes do not depend on the order of the data.
std::unique_ptr<Tagger> Tagger::train(const std::vector<ConlluSentence>& train,
                                      const std::vector<ConlluSentence>& dev, std::ostream& log) {
  std::unique_ptr<Tagger> tagger(new Tagger());
  // Label sets, in sorted order so that training is deterministic.
  std::map<std::string, uint32_t> joint_ids;
  std::map<std::string, uint32_t> tag_ids, pos_ids;
  for (const auto& s : train) {
    for (const auto& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      std::string tag = fine_tag(line);
      // The joint key is "UPOS<tab>TAG". It is split again at the first tab when the joint tables
      // are filled.
      joint_ids[line.cols[UPOS] + "\t" + tag] = 0;
      tag_ids[tag] = 0;
      pos_ids[line.cols[UPOS]] = 0;
    }
  }
  if (joint_ids.empty()) throw Error("The training data holds no tagged words.");
  // "_SP" gets a fine-tag index, but no joint label maps to it, because process() assigns it
  // without the model.
  tag_ids[kSpaceTag] = 0;
  for (auto& [name, id] : tag_ids) {
    id = static_cast<uint32_t>(tagger->labels_.size());
    tagger->labels_.push_back(name);
  }
  for (auto& [name, id] : pos_ids) {
    id = static_cast<uint32_t>(tagger->coarse_.size());
    tagger->coarse_.push_back(name);
  }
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
  std::vector<Lexicon> fold_lexicons(kFolds);
  // Sentence si belongs to fold si % kFolds, so all words of one sentence share a fold.
  for (size_t si = 0; si < train.size(); ++si) {
    Example ex;
    for (const auto& line : train[si].lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      ex.words.emplace_back();
      describe_word(line.cols[FORM], lower, scratch, ex.words.back());
      ex.gold.push_back(joint_ids.at(line.cols[UPOS] + "\t" + fine_tag(line)));
      lexicon[ex.words.back().lower][ex.gold.back()]++;
      fold_lexicons[si % kFolds][ex.words.back().lower][ex.gold.back()]++;
    }
    // A sentence without words is skipped, and fold_of is pushed only together with examples, so
    // the two stay aligned.
    if (ex.words.empty()) continue;
    fold_of.push_back(static_cast<int>(si % kFolds));
    examples.push_back(std::move(ex));
  }
  // Ambiguity classes of training words come from the other folds, so that they look like
  // those of new text.
  for (size_t e = 0; e < examples.size(); ++e) {
    const Lexicon& own = fold_lexicons[fold_of[e]];
    // A word seen only in its own fold has all its counts subtracted and gets the unknown class,
    // just as an unseen word in new text would.
    for (WordInfo& w : examples[e].words) w.amb = ambiguity_of(lexicon.at(w.lower), &own.at(w.lower));
  }
  // Lexicon of the model: every training word's class, and the words tagged by lookup.
  {
    std::vector<uint64_t> keys;
    for (const auto& kv : lexicon) keys.push_back(kv.first);
    // Keys are sorted because unordered_map iteration order is unspecified. This makes amb_values_
    // indexes deterministic.
    std::sort(keys.begin(), keys.end());
    std::map<uint64_t, uint32_t> amb_index;
    std::vector<std::pair<uint64_t, uint32_t>> word_amb, sure;
    for (uint64_t key : keys) {
      const Counts& counts = lexicon.at(key);
      uint64_t amb = ambiguity_of(counts, nullptr);
      // Identical classes share one entry, so amb_values_ holds each distinct hash once.
      auto [it, added] = amb_index.emplace(amb, static_cast<uint32_t>(tagger->amb_values_.size()));
      if (added) tagger->amb_values_.push_back(amb);
      word_amb.push_back({nonzero_key(key), it->second});
      uint32_t total = 0, best = 0, best_label = 0;
      for (const auto& [label, c] : counts) {
        total += c;
        // The strict > keeps the lowest label id on a tie.
        if (c > best) best = c, best_label = label;
      }
      // The count must reach 20 and the best label must take 99.5% of it. At 20 uses all 20 must
      // agree; at 200 uses, 199 are enough.
      if (total >= kSureCount && best >= kSureShare * total) sure.push_back({nonzero_key(key), best_label});
    }
    tagger->word_amb_ = KeyTable(word_amb);
    tagger->sure_ = KeyTable(sure);
  }

  // Dev set, described like new text.
  std::vector<Example> dev_examples;
  for (const auto& s : dev) {
    Example ex;
    for (const auto& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      ex.words.emplace_back();
      describe_word(line.cols[FORM], lower, scratch, ex.words.back());
      auto it = joint_ids.find(line.cols[UPOS] + "\t" + fine_tag(line));
      // A label pair unseen in training gets the out-of-range gold `classes`. It counts toward the
      // total but can never be correct.
      ex.gold.push_back(it == joint_ids.end() ? classes : it->second);
    }
    // Dev words use the whole-training lexicon, as new text does, not the out-of-fold classes.
    tagger->lookup_ambiguity(ex.words.data(), ex.words.size());
    if (!ex.words.empty()) dev_examples.push_back(std::move(ex));
  }
  // A guess is scored separately on its coarse part and its fine part through the joint tables, so
  // a wrong joint label can still be right on one of them.
  auto evaluate = [&](const Tagger& t, double& pos_acc, double& tag_acc) {
    size_t total = 0, pos_ok = 0, tag_ok = 0;
    std::vector<uint32_t> out;
    for (const Example& ex : dev_examples) {
      out.resize(ex.words.size());
      t.tag_words(ex.words.data(), ex.words.size(), out.data());
      for (size_t i = 0; i < out.size(); ++i) {
        ++total;
        if (ex.gold[i] >= classes) continue;
        pos_ok += t.joint_pos_[out[i]] == t.joint_pos_[ex.gold[i]];
        tag_ok += t.joint_tag_[out[i]] == t.joint_tag_[ex.gold[i]];
      }
    }
    pos_acc = total ? 100.0 * pos_ok / total : 0;
    tag_acc = total ? 100.0 * tag_ok / total : 0;
  };

  PerceptronTrainer trainer(classes);
  std::mt19937 rng(kSeed);
  std::vector<size_t> order(examples.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<uint64_t> features;
  std::vector<float> scores(classes);
  double best_score = -1;
  SparseWeights best;
  int best_epoch = 0;
  for (int epoch = 1; epoch <= kMaxEpochs; ++epoch) {
    // Each epoch reshuffles the order with a Fisher–Yates pass driven by the seeded generator.
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng() % i]);
    size_t seen = 0, correct = 0;
    for (size_t e : order) {
      const Example& ex = examples[e];
      uint32_t prev1 = kNoTag, prev2 = kNoTag;
      for (size_t i = 0; i < ex.words.size(); ++i) {
        context_features(ex.words.data(), ex.words.size(), i, prev1, prev2, features);
        trainer.tick();
        trainer.score(features.data(), features.size(), scores.data());
        uint32_t guess = argmax(scores.data(), classes);
        trainer.update(features.data(), features.size(), ex.gold[i], guess);
        correct += guess == ex.gold[i];
        ++seen;
        prev2 = prev1;
        // Context uses the model's own guess, not the gold label, so training sees the same kind
        // of history as tag_words().
        prev1 = guess;
      }
    }
    // Averaged weights are rebuilt each epoch so that this epoch can be evaluated and possibly
    // kept.
    tagger->weights_ = trainer.averaged(kMinWeight);
    double pos_acc = 0, tag_acc = 0;
    evaluate(*tagger, pos_acc, tag_acc);
    log << "tagger epoch " << epoch << ": train " << 100.0 * correct / std::max<size_t>(seen, 1)
        << "%, dev pos " << pos_acc << "%, tag " << tag_acc << "%, features "
        << tagger->weights_.feature_count() << "\n";
    // With no dev data, every epoch replaces the best, so the last epoch is kept. Otherwise a
    // strictly higher sum of the two accuracies is needed, so the earliest of tied epochs wins.
    if (dev_examples.empty() || pos_acc + tag_acc > best_score) {
      best_score = pos_acc + tag_acc;
      best = tagger->weights_;
      best_epoch = epoch;
    }
  }
  tagger->weights_ = std::move(best);
  log << "tagger: kept epoch " << best_epoch << "\n";
  return tagger;
}

// The order of writes must match the order of reads in load().
void Tagger::save(const std::string& path) const {
  BinaryWriter out;
  out.strings(labels_);
  out.strings(coarse_);
  out.u32s(joint_tag_);
  out.u32s(joint_pos_);
  out.u64(amb_values_.size());
  for (uint64_t v : amb_values_) out.u64(v);
  word_amb_.write(out);
  sure_.write(out);
  weights_.write(out);
  out.save(path, kKind, kVersion);
}

std::unique_ptr<Tagger> Tagger::load(const std::string& path) {
  BinaryReader in(path, kKind, kVersion);
  std::unique_ptr<Tagger> tagger(new Tagger());
  tagger->labels_ = in.strings();
  tagger->coarse_ = in.strings();
  tagger->joint_tag_ = in.u32s();
  tagger->joint_pos_ = in.u32s();
  size_t classes = tagger->joint_tag_.size();
  // There must be at least one joint label, the two joint tables must have equal length, and there
  // can be at most 0xffff labels.
  if (classes == 0 || classes != tagger->joint_pos_.size() || classes > 0xffff) {
    in.fail("the label tables do not match");
  }
  for (size_t c = 0; c < classes; ++c) {
    // Every joint label must point inside labels_ and coarse_.
    if (tagger->joint_tag_[c] >= tagger->labels_.size() || tagger->joint_pos_[c] >= tagger->coarse_.size()) {
      in.fail("a label index is out of range");
    }
  }
  size_t n = in.count(8);
  tagger->amb_values_.resize(n);
  for (size_t i = 0; i < n; ++i) tagger->amb_values_[i] = in.u64();
  // Each table is read with the size of what its values index: the amb_values_ count for
  // word_amb_, and the joint label count for sure_ and the weights.
  tagger->word_amb_ = KeyTable::read(in, static_cast<uint32_t>(n));
  tagger->sure_ = KeyTable::read(in, static_cast<uint32_t>(classes));
  tagger->weights_ = SparseWeights::read(in, static_cast<uint32_t>(classes));
  // Bytes left after the weights make the file malformed.
  in.expect_end();
  return tagger;
}

}  // namespace parlune::detail
