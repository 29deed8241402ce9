// Training of the tagger: label sets, lexicons, ambiguity classes and the averaged perceptrons.
#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <unordered_map>

#include "base/hashing.h"
#include "base/text_features.h"
#include "learn/perceptron.h"
#include "parlune/nlp.h"
#include "tagger/tagger.h"
#include "tagger/tagger_internal.h"

namespace parlune::detail {

struct Tagger::Example {
  std::vector<WordInfo> words;
  std::vector<uint32_t> gold;  // joint labels; the label count for labels training lacks
};

namespace {

// Settings, chosen on EWT dev (UPOS / XPOS accuracy).
constexpr int kMaxEpochs = 12;        // the best epoch on dev is kept (7-9 on EWT)
constexpr int kAmbFolds = 10;         // folds for the ambiguity classes of training words
constexpr double kAmbShare = 0.1;     // a label joins a word's ambiguity class from this share on
constexpr uint32_t kSureCount = 20;   // a word this frequent ...
constexpr double kSureShare = 0.995;  // ... with one label this dominant is tagged by lookup
constexpr double kMinShare = 0.0075;  // weights below this share of the largest are dropped
constexpr size_t kCacheWords = 5000;  // most frequent forms, scored once at load time
constexpr uint32_t kCacheMinCount = 2;
constexpr uint32_t kSeed = 20261216;
constexpr int kModels = 8;         // models averaged (each trained in a different sentence order)
// Every kCaseEvery-th training sentence is also learnt upper-cased and (another one)
// title-cased, so that headlines and text in capitals are tagged like running text.
constexpr size_t kCaseEvery = 10;

// Label counts per lower-cased word.
using Counts = std::map<uint32_t, uint32_t>;
using TagCounts = std::unordered_map<uint64_t, Counts>;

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

std::string joint_name(const ConlluLine& line) { return line.cols[UPOS] + "\t" + fine_tag(line); }

// Case-changed copies of a sentence's forms: kCaseEvery-th sentences upper-cased, others
// title-cased; none for the rest.
enum class CaseCopy { None, Upper, Title };
CaseCopy case_copy_of(size_t sentence) {
  if (sentence % kCaseEvery == 3) return CaseCopy::Upper;
  if (sentence % kCaseEvery == 7) return CaseCopy::Title;
  return CaseCopy::None;
}
std::string change_case(const std::string& form, CaseCopy copy) {
  return copy == CaseCopy::Upper ? upper_utf8(form) : capitalize_first(form);
}

// The outside lexicon's classes by lower-cased form hash, in key order.
std::map<uint64_t, uint64_t> lexicon_classes(const Lexicon& lexicon) {
  std::map<uint64_t, std::vector<std::string>> tags;
  std::string lower;
  for (const LexiconEntry& e : lexicon.entries) {
    lower_utf8(e.form, lower);
    tags[nonzero_key(hash_bytes(lower, 1))].push_back(e.tag);
  }
  std::map<uint64_t, uint64_t> out;
  for (auto& [key, list] : tags) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    out[key] = lexicon_class_hash(list);
  }
  return out;
}

}  // namespace

std::pair<double, double> Tagger::evaluate(const SparseWeights& weights,
                                           const std::vector<const Example*>& dev) const {
  uint32_t classes = static_cast<uint32_t>(joint_tag_.size());
  size_t total = 0, pos_ok = 0, tag_ok = 0;
  std::vector<uint32_t> out;
  Scratch scratch;
  for (const Example* ex : dev) {
    out.resize(ex->words.size());
    decode(weights, ex->words.data(), nullptr, ex->words.size(), out.data(), scratch);
    for (size_t i = 0; i < out.size(); ++i) {
      ++total;
      if (ex->gold[i] >= classes) continue;
      pos_ok += joint_pos_[out[i]] == joint_pos_[ex->gold[i]];
      tag_ok += joint_tag_[out[i]] == joint_tag_[ex->gold[i]];
    }
  }
  double n = static_cast<double>(std::max<size_t>(total, 1));
  return {100.0 * pos_ok / n, 100.0 * tag_ok / n};
}

RawWeights Tagger::train_weights(const std::vector<const Example*>& train,
                                 const std::vector<const Example*>& dev, int epochs, uint32_t seed,
                                 int* best_epoch, std::ostream& log) const {
  uint32_t classes = static_cast<uint32_t>(joint_tag_.size());
  PerceptronTrainer trainer(classes);
  std::mt19937 rng(seed);
  std::vector<const Example*> order = train;
  std::vector<uint64_t> features;
  std::vector<int64_t> scores(classes);
  BestEpoch best;
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    shuffle_order(order, rng);
    for (const Example* ex : order) {
      uint32_t prev1 = kNoTag, prev2 = kNoTag;
      for (size_t i = 0; i < ex->words.size(); ++i) {
        features.clear();
        word_features(ex->words[i], features);
        context_features(ex->words.data(), ex->words.size(), i, prev1, prev2, features);
        trainer.tick();
        trainer.score(features.data(), features.size(), scores.data());
        uint32_t guess = argmax(scores.data(), classes);
        trainer.update(features.data(), features.size(), ex->gold[i], guess);
        prev2 = prev1;
        prev1 = guess;
      }
    }
    if (dev.empty()) continue;
    RawWeights raw = trainer.averaged_raw();
    SparseWeights weights = quantize(classes, {raw}, kMinShare);
    auto [pos_acc, tag_acc] = evaluate(weights, dev);
    log << "tagger epoch " << epoch << ": dev pos " << pos_acc << "%, tag " << tag_acc << "%, "
        << weights.feature_count() << " features\n";
    best.offer(epoch, pos_acc + tag_acc, std::move(raw));
  }
  if (best_epoch) *best_epoch = dev.empty() ? epochs : best.epoch;
  return dev.empty() ? trainer.averaged_raw() : std::move(best.weights);
}

std::unique_ptr<Tagger> Tagger::train(const std::vector<ConlluSentence>& train,
                                      const std::vector<ConlluSentence>& dev,
                                      const Lexicon& lexicon, std::ostream& log) {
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

  // The outside lexicon's classes, stored with the model.
  const std::map<uint64_t, uint64_t> lex_of = lexicon_classes(lexicon);
  {
    std::map<uint64_t, uint32_t> index;
    std::vector<std::pair<uint64_t, uint32_t>> word_lex;
    for (const auto& [key, cls] : lex_of) {
      auto [it, added] = index.emplace(cls, static_cast<uint32_t>(tagger->lex_values_.size()));
      if (added) tagger->lex_values_.push_back(cls);
      word_lex.push_back({key, it->second});
    }
    tagger->word_lex_ = KeyTable(word_lex);
    if (!lexicon.empty())
      log << "tagger: outside lexicon of " << lex_of.size() << " forms, "
          << tagger->lex_values_.size() << " classes\n";
  }

  // Examples and tag counts (whole set and per fold). Case-changed copies of sentences add
  // examples but no counts.
  std::string lower, scratch;
  std::vector<Example> examples;
  std::vector<int> fold_of;
  TagCounts counts, raw_counts;  // by lower-cased form and by form as written
  std::vector<TagCounts> fold_counts(kAmbFolds), fold_raw_counts(kAmbFolds);
  std::vector<const std::string*> forms;
  for (size_t si = 0; si < train.size(); ++si) {
    Example ex;
    forms.clear();
    const int fold = static_cast<int>(si % kAmbFolds);
    for (const auto& line : train[si].lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      forms.push_back(&line.cols[FORM]);
      ex.words.emplace_back();
      WordInfo& w = ex.words.back();
      describe_word(line.cols[FORM], lower, scratch, w);
      ex.gold.push_back(joint_ids.at(joint_name(line)));
      counts[w.lower][ex.gold.back()]++;
      fold_counts[fold][w.lower][ex.gold.back()]++;
      raw_counts[w.raw][ex.gold.back()]++;
      fold_raw_counts[fold][w.raw][ex.gold.back()]++;
    }
    if (ex.words.empty()) continue;
    describe_context(ex.words.data(), ex.words.size());
    const CaseCopy copy = case_copy_of(si);
    if (copy != CaseCopy::None) {
      Example changed;
      changed.gold = ex.gold;
      for (const std::string* form : forms) {
        changed.words.emplace_back();
        describe_word(change_case(*form, copy), lower, scratch, changed.words.back());
      }
      describe_context(changed.words.data(), changed.words.size());
      fold_of.push_back(fold);
      examples.push_back(std::move(changed));
    }
    fold_of.push_back(fold);
    examples.push_back(std::move(ex));
  }
  // Ambiguity classes of training words come from the other folds, so that they look like
  // those of new text.
  auto class_of = [](const TagCounts& all, const TagCounts& own, uint64_t key) {
    auto it = all.find(key);
    if (it == all.end()) return unknown_ambiguity();
    auto mine = own.find(key);
    return ambiguity_of(it->second, mine == own.end() ? nullptr : &mine->second);
  };
  for (size_t e = 0; e < examples.size(); ++e) {
    for (WordInfo& w : examples[e].words) {
      w.amb = class_of(counts, fold_counts[fold_of[e]], w.lower);
      w.amb_raw = class_of(raw_counts, fold_raw_counts[fold_of[e]], w.raw);
      auto lex = lex_of.find(w.lower);
      w.lex = lex == lex_of.end() ? no_lexicon_class() : lex->second;
    }
  }
  // Tag counts of the model: every training word's ambiguity class, and the frequent words with
  // one dominant label, which are tagged by lookup.
  {
    std::vector<uint64_t> keys;
    for (const auto& kv : counts) keys.push_back(kv.first);
    std::sort(keys.begin(), keys.end());
    std::map<uint64_t, uint32_t> amb_index;
    std::vector<std::pair<uint64_t, uint32_t>> word_amb, allowed;
    std::map<std::vector<uint32_t>, uint32_t> set_ids;
    for (uint64_t key : keys) {
      const Counts& word_counts = counts.at(key);
      uint64_t amb = ambiguity_of(word_counts, nullptr);
      auto [it, added] = amb_index.emplace(amb, static_cast<uint32_t>(tagger->amb_values_.size()));
      if (added) tagger->amb_values_.push_back(amb);
      word_amb.push_back({key, it->second});
      uint32_t total = 0, best = 0, best_label = 0;
      for (const auto& [label, c] : word_counts) {
        total += c;
        if (c > best) best = c, best_label = label;
      }
      if (total < kSureCount || best < kSureShare * total) continue;
      // Label sets may hold several labels (a tag dictionary); restricting frequent words to
      // their seen labels measured no better on dev, so only one-label sets are made.
      std::vector<uint32_t> labels = {best_label};
      auto [set, added_set] = set_ids.emplace(labels, static_cast<uint32_t>(set_ids.size()));
      if (added_set) {
        tagger->set_labels_.insert(tagger->set_labels_.end(), labels.begin(), labels.end());
        tagger->set_ends_.push_back(static_cast<uint32_t>(tagger->set_labels_.size()));
      }
      allowed.push_back({key, set->second});
    }
    std::vector<uint64_t> raw_keys;
    for (const auto& kv : raw_counts) raw_keys.push_back(kv.first);
    std::sort(raw_keys.begin(), raw_keys.end());
    for (uint64_t key : raw_keys) {
      uint64_t amb = ambiguity_of(raw_counts.at(key), nullptr);
      auto [it, added] = amb_index.emplace(amb, static_cast<uint32_t>(tagger->amb_values_.size()));
      if (added) tagger->amb_values_.push_back(amb);
      word_amb.push_back({key, it->second});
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
      ex.gold.push_back(it == joint_ids.end() ? classes : it->second);
    }
    for (WordInfo& w : ex.words) tagger->lookup_ambiguity(w);
    describe_context(ex.words.data(), ex.words.size());
    if (!ex.words.empty()) dev_examples.push_back(std::move(ex));
  }
  std::vector<const Example*> all, dev_all;
  for (const Example& ex : examples) all.push_back(&ex);
  for (const Example& ex : dev_examples) dev_all.push_back(&ex);

  // The epoch count is chosen on dev; then models trained on other sentence orders are
  // averaged in, which steadies the weights.
  int epochs = kMaxEpochs;
  std::vector<RawWeights> parts;
  parts.push_back(tagger->train_weights(all, dev_all, kMaxEpochs, kSeed, &epochs, log));
  log << "tagger: kept epoch " << epochs << "\n";
  const int models = kModels;
  for (int m = 1; m < models; ++m) {
    parts.push_back(tagger->train_weights(all, {}, epochs, kSeed + m, nullptr, log));
  }
  tagger->weights_ = quantize(classes, parts, kMinShare);
  if (models > 1 && !dev_all.empty()) {
    auto [pos_acc, tag_acc] = tagger->evaluate(tagger->weights_, dev_all);
    log << "tagger: mean of " << models << " models: dev pos " << pos_acc << "%, tag " << tag_acc
        << "%, " << tagger->weights_.feature_count() << " features\n";
  }

  // The most frequent forms go to the word cache.
  std::map<std::string, uint32_t> form_counts;
  for (const auto& s : train) {
    for (const auto& line : s.lines) {
      if (line.kind == ConlluLine::Kind::Word) form_counts[line.cols[FORM]]++;
    }
  }
  std::vector<std::pair<uint32_t, const std::string*>> by_count;
  for (const auto& [form, count] : form_counts) {
    if (count >= kCacheMinCount) by_count.push_back({count, &form});
  }
  std::stable_sort(by_count.begin(), by_count.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (by_count.size() > kCacheWords) by_count.resize(kCacheWords);
  for (const auto& entry : by_count) tagger->cached_forms_.push_back(*entry.second);
  tagger->build_cache();
  tagger->build_neighbour_rows();
  return tagger;
}

}  // namespace parlune::detail
