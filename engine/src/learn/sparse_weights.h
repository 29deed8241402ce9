// The trained weights of a multi-class averaged perceptron over hashed sparse features,
// stored compactly: a hash table from feature key to a run of (class, weight) pairs, so that
// scoring a feature adds a handful of numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/binary_io.h"

namespace parlune::detail {

// The trained, immutable weights.
//
// A feature with weights for many classes keeps them as a dense row of 16-bit weights, one
// per class, added to the scores in a vectorised loop; a feature with few keeps them as
// (class, weight) pairs.
class SparseWeights {
 public:
  // Weights are quantised to 16 bits with one scale for the whole table; scores are only
  // compared, so the scale is never applied.
  struct Entry {
    uint16_t cls;
    int16_t weight;
  };

  SparseWeights() { build_table({}, {}); }
  // `keys`: sorted unique non-zero keys; the entries of keys[i] are [ends[i-1], ends[i]),
  // in increasing class order.
  SparseWeights(uint32_t classes, const std::vector<uint64_t>& keys,
                const std::vector<uint32_t>& ends, std::vector<Entry> entries);

  uint32_t classes() const { return classes_; }
  size_t feature_count() const { return features_; }

  // Adds the weights of the n features `keys` to scores[0..classes). The table lookups are
  // prefetched together so that their cache misses overlap.
  void add(const uint64_t* keys, size_t n, int32_t* scores) const;
  // The same for the scores of the classes [first, last) only (nullptrs: all classes); the
  // others may change too and are to be ignored.
  void add_some(const uint64_t* keys, size_t n, const uint32_t* first, const uint32_t* last,
                int32_t* scores) const;

  void write(BinaryWriter& out) const;
  // Reads weights written by write(); every class must be below `classes`.
  static SparseWeights read(BinaryReader& in, uint32_t classes);

 private:
  static constexpr uint32_t kDense = 0xffffffffu;  // Slot::end of a dense row
  struct Slot {
    uint64_t key = 0;
    uint32_t begin = 0;  // first entry, or the offset of a dense row in dense_
    uint32_t end = 0;    // one past the last entry, or kDense
  };
  // A feature with this many weights keeps them as a dense row.
  bool is_dense(uint32_t weights) const { return 6 * size_t{weights} >= classes_; }
  static size_t table_size(size_t features);
  // Fills slots_ with the runs of entries_ of features in key order.
  void build_table(const std::vector<uint64_t>& keys, const std::vector<uint32_t>& ends);
  // Moves the weights of features with many into dense rows.
  void make_dense_rows();

  uint32_t classes_ = 0;
  size_t features_ = 0;
  std::vector<Entry> entries_;  // the pairs of every feature, by key
  std::vector<int16_t> dense_;  // the rows of dense features, classes_ weights each
  std::vector<Slot> slots_;     // open addressing, power-of-two size, key 0 = empty
};

// scores[c] += rows[r][c] for the n rows and every class c below `classes`.
void add_rows(const int16_t* const* rows, size_t n, uint32_t classes, int32_t* scores);

}  // namespace parlune::detail
