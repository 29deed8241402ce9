/*
 * Trains an averaged perceptron whose per-feature rows hold only the classes ever updated, and
 * turns one or more averaged results into quantised SparseWeights. The order of calls per instance
 * is tick(), then score(), then update(); bump() uses the tick count to keep each weight's
 * time-weighted sum up to date lazily. averaged_raw() finishes those sums in sorted key order, and
 * quantize() merges such sorted sets, averages them, and scales them to 16 bits.
 */
#include "learn/perceptron.h"

#include <algorithm>
#include <cmath>

namespace parlune::detail {

void PerceptronTrainer::score(const uint64_t* features, size_t n, int64_t* scores) const {
  // `scores` must hold classes() values; features with no row add nothing.
  std::fill(scores, scores + classes_, 0);
  for (size_t i = 0; i < n; ++i) {
    auto it = rows_.find(features[i]);
    if (it == rows_.end()) continue;
    for (const Cell& c : it->second) scores[c.cls] += c.weight;
  }
}

void PerceptronTrainer::bump(std::vector<Cell>& row, uint32_t cls, int32_t delta) {
  for (Cell& c : row) {
    if (c.cls == cls) {
      // Lazy averaging: before the weight changes, `total` takes the old weight times the ticks
      // since `stamp`. For example, weight 2 stamped at 5 and bumped at 9 adds 8.
      c.total += static_cast<int64_t>(time_ - c.stamp) * c.weight;
      c.stamp = time_;
      c.weight += delta;
      return;
    }
  }
  // A new cell starts with total 0 because its weight was 0 until now.
  row.push_back(Cell{static_cast<uint16_t>(cls), delta, 0, time_});
}

void PerceptronTrainer::update(const uint64_t* features, size_t n, uint32_t truth, uint32_t guess) {
  if (truth == guess) return;
  for (size_t i = 0; i < n; ++i) {
    // This creates an empty row for an unseen feature. A feature listed twice is moved twice.
    auto& row = rows_[features[i]];
    bump(row, truth, 1);
    bump(row, guess, -1);
  }
}

RawWeights PerceptronTrainer::averaged_raw() const {
  std::vector<uint64_t> keys;
  keys.reserve(rows_.size());
  for (const auto& kv : rows_) keys.push_back(kv.first);
  // Sorted keys give quantize() the increasing order its merge needs.
  std::sort(keys.begin(), keys.end());
  RawWeights out;
  out.reserve(keys.size());
  // With no ticks the divisor is 1, not 0.
  double t = time_ > 0 ? static_cast<double>(time_) : 1.0;
  for (uint64_t key : keys) {
    std::vector<Cell> row = rows_.at(key);
    std::sort(row.begin(), row.end(), [](const Cell& a, const Cell& b) { return a.cls < b.cls; });
    std::vector<std::pair<uint16_t, double>> weights;
    for (const Cell& c : row) {
      // Weight 1 since tick 3 with total 0, read at time 10, averages (0 + 7) / 10 = 0.7.
      double w =
          (static_cast<double>(c.total) + static_cast<double>(time_ - c.stamp) * c.weight) / t;
      if (w != 0) weights.push_back({c.cls, w});
    }
    if (!weights.empty()) out.push_back({key, std::move(weights)});
  }
  return out;
}

SparseWeights quantize(uint32_t classes, const std::vector<RawWeights>& parts, double min_share) {
  // Merge the parts by key (each is sorted), averaging the weights.
  std::vector<size_t> at(parts.size(), 0);
  std::vector<uint64_t> keys;
  std::vector<uint32_t> ends;
  std::vector<std::pair<uint16_t, double>> weights;
  std::vector<double> row(classes);
  std::vector<uint16_t> touched;
  double largest = 0;
  // Each part counts with weight 1/parts, so a key absent from a part counts as zero in the mean.
  const double share = 1.0 / std::max<size_t>(parts.size(), 1);
  for (;;) {
    // UINT64_MAX only seeds the minimum; `any` tells an exhausted merge apart from a real key.
    uint64_t key = UINT64_MAX;
    bool any = false;
    for (size_t p = 0; p < parts.size(); ++p) {
      if (at[p] < parts[p].size()) {
        key = std::min(key, parts[p][at[p]].first);
        any = true;
      }
    }
    if (!any) break;
    touched.clear();
    for (size_t p = 0; p < parts.size(); ++p) {
      if (at[p] >= parts[p].size() || parts[p][at[p]].first != key) continue;
      for (const auto& [cls, w] : parts[p][at[p]].second) {
        // `row` is zeroed scratch. A class whose sum returns to zero and then grows again is
        // recorded twice; the sort and unique below remove such repeats and put classes in
        // increasing order.
        if (row[cls] == 0) touched.push_back(cls);
        row[cls] += w * share;
      }
      ++at[p];
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    size_t before = weights.size();
    for (uint16_t cls : touched) {
      double w = row[cls];
      // Clearing each used class leaves `row` all zero for the next key without refilling it.
      row[cls] = 0;
      if (w != 0) {
        weights.push_back({cls, w});
        largest = std::max(largest, std::fabs(w));
      }
    }
    if (weights.size() > before) {
      keys.push_back(key);
      ends.push_back(static_cast<uint32_t>(weights.size()));
    }
  }
  // Quantise; weights that round to zero are left out.
  double scale = largest > 0 ? 32767.0 / largest : 1.0;
  // The largest absolute weight maps to 32767. min_q is at least 1, so weights rounding to zero
  // are dropped; min_share 0.001 gives lround(32.767) = 33.
  long min_q = std::max(1L, std::lround(min_share * 32767.0));
  std::vector<uint64_t> kept;
  std::vector<uint32_t> kept_ends;
  std::vector<SparseWeights::Entry> entries;
  size_t begin = 0;
  for (size_t k = 0; k < keys.size(); ++k) {
    size_t before = entries.size();
    for (size_t i = begin; i < ends[k]; ++i) {
      long q = std::lround(weights[i].second * scale);
      if (std::abs(q) >= min_q) entries.push_back({weights[i].first, static_cast<int16_t>(q)});
    }
    begin = ends[k];
    // A key whose entries were all dropped is left out, with no empty run.
    if (entries.size() > before) {
      kept.push_back(keys[k]);
      kept_ends.push_back(static_cast<uint32_t>(entries.size()));
    }
  }
  return SparseWeights(classes, kept, kept_ends, std::move(entries));
}

}  // namespace parlune::detail
