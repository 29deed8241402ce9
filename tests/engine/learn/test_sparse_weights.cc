/*
 * Builds sparse weights for five features with 1, 2, 3, 5 and 16 nonzero classes out of 16, then
 * writes them and reads them back. A second write must match the first byte for byte. Both copies
 * must add the expected per-class scores, one feature at a time and all together with an unknown
 * key.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/binary_io.h"
#include "learn/sparse_weights.h"

using namespace parlune::detail;

// Features with few weights stay (class, weight) pairs, features with many become dense
// rows; both add the same scores and write the same file as they read.
TEST(SparseWeights, DenseAndSparseRowsAddAndRoundTrip) {
  const uint32_t classes = 16;
  std::vector<uint64_t> keys;
  std::vector<uint32_t> ends;
  std::vector<SparseWeights::Entry> entries;
  std::vector<std::vector<int32_t>> expected;
  std::mt19937 random(7);
  for (uint32_t width : {1u, 2u, 3u, 5u, 16u}) {  // 16 classes: dense from 2 weights
    keys.push_back(1000 + width);
    std::vector<int32_t> row(classes, 0);
    for (uint32_t k = 0; k < width; ++k) {
      // Spreads a feature's weights over distinct classes: width 5 gives classes 0, 3, 6, 9 and
      // 12.
      uint16_t cls = static_cast<uint16_t>(k * classes / width);
      // Weights fall in -30000..30000, and a zero becomes 1, so every entry is nonzero.
      int16_t w = static_cast<int16_t>(static_cast<int>(random() % 60001) - 30000);
      if (w == 0) w = 1;
      entries.push_back({cls, w});
      row[cls] = w;
    }
    // ends holds each feature's exclusive end offset into entries: 1, 3, 6, 11, 27.
    ends.push_back(static_cast<uint32_t>(entries.size()));
    expected.push_back(row);
  }
  const SparseWeights weights(classes, keys, ends, entries);
  BinaryWriter out;
  weights.write(out);
  const std::string image = out.image("TEST", 1);
  BinaryReader in(image, "weights", "TEST", 1);
  const SparseWeights read = SparseWeights::read(in, classes);
  BinaryWriter again;
  read.write(again);
  EXPECT_EQ(again.image("TEST", 1), image);

  std::vector<int32_t> all(classes, 0);
  for (size_t f = 0; f < keys.size(); ++f) {
    for (const SparseWeights* w : {&weights, &read}) {
      std::vector<int32_t> scores(classes, 0);
      w->add(&keys[f], 1, scores.data());
      EXPECT_EQ(scores, expected[f]) << "feature " << f;
    }
    for (uint32_t c = 0; c < classes; ++c) all[c] += expected[f][c];
  }
  std::vector<uint64_t> with_unknown = keys;
  // Key 99 matches no feature and must add nothing.
  with_unknown.push_back(99);
  std::vector<int32_t> scores(classes, 0);
  read.add(with_unknown.data(), with_unknown.size(), scores.data());
  EXPECT_EQ(scores, all);
}
