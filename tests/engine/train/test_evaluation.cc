#include <gtest/gtest.h>

#include "train/evaluation.h"

using parlune::detail::RawScore;
using parlune::detail::score_tokens;
using parlune::detail::ScoredToken;

TEST(RawScore, AlignsByCharacterOffsets) {
  const std::vector<ScoredToken> gold = {
      {"I", "PRON"}, {"do", "AUX"}, {"n't", "PART"}, {"know", "VERB"}, {".", "PUNCT"}};
  struct Case {
    const char* name;
    std::vector<ScoredToken> predicted;
    size_t predicted_count, matched, upos_matched;
  } cases[] = {
      {"same", gold, 5, 5, 5},
      {"unsplit", {{"I", "PRON"}, {"don't", "AUX"}, {"know", "VERB"}, {".", "PUNCT"}}, 4, 3, 3},
      {"wrong tag",
       {{"I", "PRON"}, {"do", "VERB"}, {"n't", "PART"}, {"know", "VERB"}, {".", "X"}},
       5,
       5,
       3},
      {"oversplit",
       {{"I", "PRON"}, {"d", "X"}, {"o", "X"}, {"n't", "PART"}, {"know.", "VERB"}},
       5,
       2,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RawScore s = score_tokens(gold, c.predicted);
    EXPECT_EQ(s.gold, 5u);
    EXPECT_EQ(s.predicted, c.predicted_count);
    EXPECT_EQ(s.matched, c.matched);
    EXPECT_EQ(s.upos_matched, c.upos_matched);
  }
  const RawScore s = score_tokens(gold, cases[1].predicted);
  EXPECT_NEAR(s.f1(), 200.0 * 3 / 9, 1e-9);
}

TEST(RawScore, RefusesDifferentTexts) {
  EXPECT_THROW(score_tokens({{"a", ""}, {"b", ""}}, {{"ab", ""}, {"c", ""}}), parlune::Error);
}
