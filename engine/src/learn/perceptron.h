// Training of a multi-class averaged perceptron over hashed sparse features.
//
// Training keeps, per feature, only the classes the feature was ever updated for; the result
// is averaged and quantised into SparseWeights.
#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "learn/sparse_weights.h"

namespace parlune::detail {

// Full-precision weights: per feature key (increasing), (class, weight) pairs.
using RawWeights = std::vector<std::pair<uint64_t, std::vector<std::pair<uint16_t, double>>>>;

// The mean of several weight sets (models trained on different orders), quantised to 16
// bits; entries below `min_share` of the largest weight are dropped (with features left
// without entries).
SparseWeights quantize(uint32_t classes, const std::vector<RawWeights>& parts, double min_share);

// Training state: current and summed weights for averaging.
class PerceptronTrainer {
 public:
  explicit PerceptronTrainer(uint32_t classes) : classes_(classes) {}

  uint32_t classes() const { return classes_; }
  // scores[0..classes) = sum of the current weights of `features`.
  void score(const uint64_t* features, size_t n, int64_t* scores) const;
  // One training instance seen; call before update() for each instance.
  void tick() { ++time_; }
  // Moves weight from `guess` to `truth` for every feature.
  void update(const uint64_t* features, size_t n, uint32_t truth, uint32_t guess);
  // Averaged weights, by feature key in increasing order.
  RawWeights averaged_raw() const;
  // Averaged and quantised weights (see quantize()).
  SparseWeights averaged(double min_share) const {
    return quantize(classes_, {averaged_raw()}, min_share);
  }

 private:
  struct Cell {
    uint16_t cls;
    int32_t weight;
    int64_t total;  // weight summed over time up to `stamp`
    uint64_t stamp;
  };
  void bump(std::vector<Cell>& row, uint32_t cls, int32_t delta);

  uint32_t classes_;
  uint64_t time_ = 0;
  std::unordered_map<uint64_t, std::vector<Cell>> rows_;
};

// The averaged weights of the epoch that scored best on dev.
struct BestEpoch {
  double score = -1;
  int epoch = 0;
  RawWeights weights;
  // Keeps the weights after `at` epochs when their dev score beats every earlier one's.
  void offer(int at, double dev_score, RawWeights&& raw) {
    if (dev_score <= score) return;
    score = dev_score;
    epoch = at;
    weights = std::move(raw);
  }
};

// Shuffles the training order in place, the same on every platform (std::shuffle is not).
template <typename T>
void shuffle_order(std::vector<T>& order, std::mt19937& rng) {
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng() % i]);
}

}  // namespace parlune::detail
