/*
 * Trains a three-class perceptron on six small instances and checks that its averaged, quantised
 * weights separate them. It also checks that training with one seed repeats exactly and that
 * quantising a set averaged with itself gives the same table. Finally it checks how argmax breaks
 * ties and limits the labels it considers.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "learn/argmax.h"
#include "learn/perceptron.h"

using namespace parlune::detail;

namespace {

// Three classes, each marked by a feature of its own (1, 2, 3); the others (4, 5, 9) say
// little or nothing.
struct Instance {
  std::vector<uint64_t> features;
  uint32_t cls;
};
const std::vector<Instance> kInstances = {
    {{1, 9}, 0}, {{2, 9}, 1}, {{3, 9}, 2}, {{1, 4, 9}, 0}, {{2, 4, 9}, 1}, {{3, 5, 9}, 2},
};

// For each instance, every step calls tick(), scores the instance and updates toward its class
// against the current argmax. Ten epochs in an order shuffled by a seeded generator make the run
// repeatable.
PerceptronTrainer trained(uint32_t seed) {
  PerceptronTrainer trainer(3);
  std::vector<size_t> order(kInstances.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 rng(seed);
  int64_t scores[3];
  for (int epoch = 0; epoch < 10; ++epoch) {
    shuffle_order(order, rng);
    for (size_t i : order) {
      const Instance& x = kInstances[i];
      trainer.tick();
      trainer.score(x.features.data(), x.features.size(), scores);
      trainer.update(x.features.data(), x.features.size(), x.cls, argmax(scores, 3));
    }
  }
  return trainer;
}

// Adds each feature's weights into per-class scores and returns the earliest top class.
uint32_t best(const SparseWeights& weights, const std::vector<uint64_t>& features) {
  std::vector<int32_t> scores(weights.classes(), 0);
  weights.add(features.data(), features.size(), scores.data());
  return argmax(scores.data(), weights.classes());
}

}  // namespace

TEST(Perceptron, AveragedAndQuantisedWeightsSeparateTheTrainingData) {
  const SparseWeights weights = trained(1).averaged(0.0);
  for (const Instance& x : kInstances) EXPECT_EQ(best(weights, x.features), x.cls);
  // A lone marking feature is enough to pick its class.
  EXPECT_EQ(best(weights, {1}), 0u);
  EXPECT_EQ(best(weights, {3}), 2u);
}

TEST(Perceptron, TrainingIsDeterministicAndPartsAverage) {
  const RawWeights a = trained(1).averaged_raw();
  EXPECT_EQ(trained(1).averaged_raw(), a);
  // The averaged raw weights come sorted by strictly increasing key, so no key repeats.
  for (size_t k = 1; k < a.size(); ++k) EXPECT_LT(a[k - 1].first, a[k].first);
  // The mean of a weight set with itself is that set; quantised, the same table.
  BinaryWriter once, twice;
  quantize(3, {a}, 0.0).write(once);
  quantize(3, {a, a}, 0.0).write(twice);
  EXPECT_EQ(once.image("TEST", 1), twice.image("TEST", 1));
}

// Over the first three of {3,7,7,9,1}, index 1 wins, the earlier of the two 7s, and over all five
// index 3 wins. For labels 0, 2 and 4 the scores 3, 7 and 1 pick 2, and with only label 4 allowed,
// 4 is chosen.
TEST(Argmax, EarliestBestWinsTiesAndOnlyAllowedLabelsCount) {
  const int32_t scores[] = {3, 7, 7, 9, 1};
  EXPECT_EQ(argmax(scores, 3), 1u);
  EXPECT_EQ(argmax(scores, 5), 3u);
  const uint32_t allowed[] = {0, 2, 4};
  EXPECT_EQ(argmax_of(scores, allowed, allowed + 3), 2u);
  EXPECT_EQ(argmax_of(scores, allowed + 2, allowed + 3), 4u);
}
