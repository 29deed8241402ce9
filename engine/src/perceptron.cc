/*
 * Implements the trained weight table and averaged-perceptron training. Training calls tick(),
 * score() and update() for each instance; each feature's row holds cells only for the classes it
 * was updated for. averaged() turns the rows into a SparseWeights with sorted keys and contiguous
 * entry runs, and build_table indexes those runs in an open-addressing hash table. read() checks
 * the same layout when loading.
 */
#include "perceptron.h"

#include <algorithm>
#include <cmath>

namespace parlune::detail {

SparseWeights::SparseWeights(uint32_t classes, std::vector<uint64_t> keys,
                             std::vector<uint32_t> ends, std::vector<Entry> entries)
    : classes_(classes), keys_(std::move(keys)), ends_(std::move(ends)), entries_(std::move(entries)) {
  build_table();
}

void SparseWeights::build_table() {
  // The size is the smallest power of two, at least 16, that is not below twice the key count, so
  // the table is at most half full and every probe reaches an empty slot; for example, 20 keys
  // give 64 slots.
  size_t size = 16;
  while (size < keys_.size() * 2) size *= 2;
  slots_.assign(size, Slot{});
  size_t mask = size - 1;
  uint32_t begin = 0;
  for (size_t i = 0; i < keys_.size(); ++i) {
    // Linear probing from the low key bits; key 0 marks an empty slot.
    size_t s = keys_[i] & mask;
    while (slots_[s].key != 0) s = (s + 1) & mask;
    slots_[s] = Slot{keys_[i], begin, ends_[i]};
    // Each run begins where the previous one ended, so ends_ must not decrease.
    begin = ends_[i];
  }
}

void SparseWeights::write(BinaryWriter& out) const {
  out.u32(classes_);
  out.u64(keys_.size());
  for (size_t i = 0; i < keys_.size(); ++i) {
    out.u64(keys_[i]);
    out.u32(ends_[i]);
  }
  out.u64(entries_.size());
  for (const Entry& e : entries_) {
    out.u32(e.cls);
    out.f32(e.weight);
  }
}

SparseWeights SparseWeights::read(BinaryReader& in, uint32_t classes) {
  if (in.u32() != classes) in.fail("the weight table does not match the label list");
  size_t n = in.count(12);
  std::vector<uint64_t> keys(n);
  std::vector<uint32_t> ends(n);
  for (size_t i = 0; i < n; ++i) {
    keys[i] = in.u64();
    ends[i] = in.u32();
    // Strictly increasing non-zero keys exclude duplicates and the empty-slot marker.
    if (keys[i] == 0 || (i > 0 && keys[i] <= keys[i - 1])) in.fail("the feature keys are not in order");
    if (i > 0 && ends[i] < ends[i - 1]) in.fail("the weight runs are not in order");
  }
  size_t m = in.count(8);
  // The last run must end exactly at the entry count.
  if (n > 0 && ends[n - 1] != m) in.fail("the weight runs do not match the weights");
  if (n == 0 && m != 0) in.fail("the weight runs do not match the weights");
  std::vector<Entry> entries(m);
  for (size_t i = 0; i < m; ++i) {
    uint32_t cls = in.u32();
    if (cls >= classes) in.fail("a weight names a label out of range");
    float w = in.f32();
    if (!std::isfinite(w)) in.fail("a weight is not a finite number");
    entries[i] = Entry{static_cast<uint16_t>(cls), w};
  }
  return SparseWeights(classes, std::move(keys), std::move(ends), std::move(entries));
}

void PerceptronTrainer::score(const uint64_t* features, size_t n, float* scores) const {
  std::fill(scores, scores + classes_, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    auto it = rows_.find(features[i]);
    if (it == rows_.end()) continue;
    for (const Cell& c : it->second) scores[c.cls] += static_cast<float>(c.weight);
  }
}

void PerceptronTrainer::bump(std::vector<Cell>& row, uint32_t cls, int32_t delta) {
  for (Cell& c : row) {
    if (c.cls == cls) {
      // Lazy averaging: the weight held since `stamp` is added to the total for each elapsed tick;
      // for example, weight 2 from stamp 5 to time 9 adds 8.
      c.total += static_cast<int64_t>(time_ - c.stamp) * c.weight;
      c.stamp = time_;
      c.weight += delta;
      return;
    }
  }
  // A new cell takes the delta as its weight and has no sum yet.
  row.push_back(Cell{static_cast<uint16_t>(cls), delta, 0, time_});
}

void PerceptronTrainer::update(const uint64_t* features, size_t n, uint32_t truth, uint32_t guess) {
  if (truth == guess) return;
  for (size_t i = 0; i < n; ++i) {
    // operator[] creates an empty row for an unseen feature.
    auto& row = rows_[features[i]];
    bump(row, truth, 1);
    bump(row, guess, -1);
  }
}

SparseWeights PerceptronTrainer::averaged(float min_weight) const {
  std::vector<uint64_t> keys;
  keys.reserve(rows_.size());
  for (const auto& kv : rows_) keys.push_back(kv.first);
  // Sorted keys give the order that read() requires.
  std::sort(keys.begin(), keys.end());
  std::vector<uint64_t> kept;
  std::vector<uint32_t> ends;
  std::vector<SparseWeights::Entry> entries;
  // Dividing by the tick count gives the mean weight; time 0 uses 1 so nothing divides by zero.
  double t = time_ > 0 ? static_cast<double>(time_) : 1.0;
  for (uint64_t key : keys) {
    std::vector<Cell> row = rows_.at(key);
    std::sort(row.begin(), row.end(), [](const Cell& a, const Cell& b) { return a.cls < b.cls; });
    size_t before = entries.size();
    for (const Cell& c : row) {
      // Adds the span since the last bump that is not yet in total.
      double total = static_cast<double>(c.total) + static_cast<double>(time_ - c.stamp) * c.weight;
      float w = static_cast<float>(total / t);
      if (std::fabs(w) >= min_weight && w != 0.0f) entries.push_back({c.cls, w});
    }
    // A feature whose entries were all dropped is left out, so every kept key has a non-empty run.
    if (entries.size() > before) {
      kept.push_back(key);
      ends.push_back(static_cast<uint32_t>(entries.size()));
    }
  }
  return SparseWeights(classes_, std::move(kept), std::move(ends), std::move(entries));
}

}  // namespace parlune::detail
