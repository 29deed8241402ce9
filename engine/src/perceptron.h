// Multi-class averaged perceptron over hashed sparse features.
//
// Training keeps, per feature, only the classes the feature was ever updated for; the
// trained model stores them compactly: a hash table from feature key to a run of
// (class, weight) pairs, so that scoring a feature adds a handful of numbers.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "binary_io.h"

namespace parlune::detail {

// The trained, immutable weights.
class SparseWeights {
 public:
  struct Entry {
    uint16_t cls;
    float weight;
  };

  SparseWeights() = default;
  // `features`: sorted unique non-zero keys with their entries.
  SparseWeights(uint32_t classes, std::vector<uint64_t> keys, std::vector<uint32_t> ends,
                std::vector<Entry> entries);

  uint32_t classes() const { return classes_; }
  size_t feature_count() const { return keys_.size(); }
  size_t entry_count() const { return entries_.size(); }

  // Adds the weights of feature `key` to scores[0..classes).
  void add(uint64_t key, float* scores) const {
    size_t mask = slots_.size() - 1;
    for (size_t s = key & mask;; s = (s + 1) & mask) {
      const Slot& slot = slots_[s];
      if (slot.key == key) {
        for (uint32_t e = slot.begin; e < slot.end; ++e) scores[entries_[e].cls] += entries_[e].weight;
        return;
      }
      if (slot.key == 0) return;
    }
  }

  void write(BinaryWriter& out) const;
  // Reads weights written by write(); every class must be below `classes`.
  static SparseWeights read(BinaryReader& in, uint32_t classes);

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t begin = 0;
    uint32_t end = 0;
  };
  void build_table();

  uint32_t classes_ = 0;
  std::vector<uint64_t> keys_;  // sorted
  std::vector<uint32_t> ends_;  // entries of keys_[i]: [ends_[i-1], ends_[i])
  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // open addressing, power-of-two size, key 0 = empty
};

// Training state: current and summed weights for averaging.
class PerceptronTrainer {
 public:
  explicit PerceptronTrainer(uint32_t classes) : classes_(classes) {}

  uint32_t classes() const { return classes_; }
  // scores[0..classes) = sum of the current weights of `features`.
  void score(const uint64_t* features, size_t n, float* scores) const;
  // One training instance seen; call before update() for each instance.
  void tick() { ++time_; }
  // Moves weight from `guess` to `truth` for every feature.
  void update(const uint64_t* features, size_t n, uint32_t truth, uint32_t guess);
  // Averaged weights; entries with |weight| below `min_weight` are dropped.
  SparseWeights averaged(float min_weight) const;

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

// Index of the highest score (the lowest index among ties).
inline uint32_t argmax(const float* scores, uint32_t n) {
  uint32_t best = 0;
  for (uint32_t c = 1; c < n; ++c) {
    if (scores[c] > scores[best]) best = c;
  }
  return best;
}

}  // namespace parlune::detail
