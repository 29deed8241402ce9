#include "lemmatizer/lemma_classifier.h"

#include <algorithm>
#include <map>
#include <random>

#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "learn/argmax.h"
#include "learn/perceptron.h"

namespace parlune::detail {
namespace {

constexpr size_t kMaxSuffix = 8, kMaxSuffixWithPos = 4, kMaxPrefix = 5;  // characters
constexpr double kMinShare = 0.002;  // weights below this share of the largest are dropped
constexpr uint32_t kMaxClasses = 0xffff;

}  // namespace

size_t LemmaClassifier::features(std::string_view form, std::string_view lower,
                                 std::string_view pos_name, uint64_t* out) {
  size_t n = 0;
  auto add = [&](uint64_t h) { out[n++] = nonzero_key(h); };
  const uint64_t pos = hash_bytes(pos_name, 301);
  add(hash_bytes("", 300));  // bias
  add(pos);
  add(hash_combine(pos, 304 + (word_flags(form) & (kAllUpper | kInitialUpper))));
  const size_t chars = char_count(lower);
  add(hash_combine(hash_bytes("length", 305), std::min<size_t>(chars, 12)));
  for (size_t k = 1; k <= std::min(chars, kMaxSuffix); ++k) {
    const uint64_t suffix =
        hash_bytes(lower.substr(lower.size() - suffix_bytes(lower, k)), 310 + k);
    add(suffix);
    if (k <= kMaxSuffixWithPos) add(hash_combine(suffix, pos));
  }
  for (size_t k = 1; k <= std::min(chars, kMaxPrefix); ++k)
    add(hash_bytes(lower.substr(0, prefix_bytes(lower, k)), 330 + k));
  return n;
}

LemmaClassifier LemmaClassifier::train(const std::vector<Example>& examples, uint32_t min_types,
                                       int epochs) {
  LemmaClassifier c;
  // Classes: the scripts of at least `min_types` examples, the most frequent first.
  std::map<uint32_t, uint32_t> types;
  for (const Example& e : examples) types[e.script]++;
  std::vector<std::pair<uint32_t, uint32_t>> by_count;  // (count, script)
  for (const auto& [script, count] : types)
    if (count >= min_types) by_count.push_back({count, script});
  std::stable_sort(by_count.begin(), by_count.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (by_count.size() > kMaxClasses) by_count.resize(kMaxClasses);
  if (by_count.size() < 2) return c;
  std::map<uint32_t, uint32_t> class_of;
  for (const auto& [count, script] : by_count) {
    class_of[script] = static_cast<uint32_t>(c.classes_.size());
    c.classes_.push_back(script);
  }

  // The features of every kept example, computed once.
  std::vector<uint64_t> keys;
  std::vector<size_t> begins;
  std::vector<uint32_t> truth;
  std::string lower;
  uint64_t buffer[kMaxFeatures];
  for (const Example& e : examples) {
    auto it = class_of.find(e.script);
    if (it == class_of.end()) continue;
    lower_utf8(e.form, lower);
    const size_t n = features(e.form, lower, e.pos, buffer);
    begins.push_back(keys.size());
    keys.insert(keys.end(), buffer, buffer + n);
    truth.push_back(it->second);
  }
  begins.push_back(keys.size());
  const uint32_t classes = static_cast<uint32_t>(c.classes_.size());
  PerceptronTrainer trainer(classes);
  std::vector<int64_t> scores(classes);
  std::vector<size_t> order(truth.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 rng(17);
  for (int epoch = 0; epoch < epochs; ++epoch) {
    shuffle_order(order, rng);
    for (size_t i : order) {
      const uint64_t* f = keys.data() + begins[i];
      const size_t n = begins[i + 1] - begins[i];
      trainer.tick();
      trainer.score(f, n, scores.data());
      trainer.update(f, n, truth[i], argmax(scores.data(), classes));
    }
  }
  c.weights_ = trainer.averaged(kMinShare);
  return c;
}

uint32_t LemmaClassifier::best(std::string_view form, std::string_view lower,
                               std::string_view pos) const {
  uint32_t script = kNone;
  ranked(form, lower, pos, 0.0, &script, 1);
  return script;
}

size_t LemmaClassifier::ranked(std::string_view form, std::string_view lower, std::string_view pos,
                               double margin, uint32_t* scripts, size_t max) const {
  if (empty() || max == 0) return 0;
  uint64_t keys[kMaxFeatures];
  const size_t n = features(form, lower, pos, keys);
  const uint32_t classes = static_cast<uint32_t>(classes_.size());
  // The scores of a few hundred classes fit on the stack; more go to the heap.
  constexpr uint32_t kOnStack = 1024;
  int32_t stack_scores[kOnStack];
  std::vector<int32_t> heap_scores;
  int32_t* scores = stack_scores;
  if (classes > kOnStack) {
    heap_scores.resize(classes);
    scores = heap_scores.data();
  }
  std::fill(scores, scores + classes, 0);
  weights_.add(keys, n, scores);
  const uint32_t top = argmax(scores, classes);
  scripts[0] = classes_[top];
  if (max == 1) return 1;
  // The runners-up within `margin` of the best score's size, best first.
  const int64_t best_score = scores[top];
  const int64_t floor = best_score - static_cast<int64_t>(margin * std::abs(best_score));
  std::vector<std::pair<int32_t, uint32_t>> close;
  for (uint32_t c = 0; c < classes; ++c)
    if (c != top && scores[c] >= floor) close.push_back({-scores[c], c});
  std::sort(close.begin(), close.end());
  size_t found = 1;
  for (size_t i = 0; i < close.size() && found < max; ++i)
    scripts[found++] = classes_[close[i].second];
  return found;
}

void LemmaClassifier::write(BinaryWriter& out) const {
  out.u64(classes_.size());
  for (uint32_t script : classes_) out.u32(script);
  weights_.write(out);
}

LemmaClassifier LemmaClassifier::read(BinaryReader& in, uint32_t script_limit) {
  LemmaClassifier c;
  const size_t n = in.count(4);
  if (n > kMaxClasses) in.fail("the lemma classifier has too many classes");
  c.classes_.resize(n);
  for (uint32_t& script : c.classes_) {
    script = in.u32();
    if (script >= script_limit) in.fail("the lemma classifier names an edit script out of range");
  }
  c.weights_ = SparseWeights::read(in, static_cast<uint32_t>(n));
  return c;
}

}  // namespace parlune::detail
