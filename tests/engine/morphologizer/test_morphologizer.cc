#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/binary_io.h"
#include "morphologizer/morphologizer.h"
#include "tagger/tagger.h"
#include "test_support.h"

using namespace parlune::detail;

namespace {

std::vector<ConlluSentence> read_treebank(const std::string& path) {
  std::ifstream in(path);
  ConlluReader reader(in, path);
  std::vector<ConlluSentence> sentences;
  ConlluSentence s;
  while (reader.next(s)) sentences.push_back(s);
  return sentences;
}

// The FEATS `morph` gives every word of `sentences`, each word keeping its gold POS.
std::vector<std::string> features_of(const Morphologizer& morph,
                                     const std::vector<ConlluSentence>& sentences) {
  std::vector<std::string> out;
  for (const ConlluSentence& s : sentences) {
    Doc doc;
    for (const ConlluLine& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      doc.tokens.emplace_back();
      doc.tokens.back().text = line.cols[FORM];
      doc.tokens.back().pos = line.cols[UPOS];
      doc.is_space.push_back(false);
    }
    morph.process(doc);
    for (const parlune::Token& t : doc.tokens) out.push_back(t.morph.empty() ? "_" : t.morph);
  }
  return out;
}

}  // namespace

// Words that training saw often enough with one POS and one FEATS are looked up instead of
// scored. Files written before that table existed hold the same weights without it: they
// load, score every word, and on the training text both agree (and match the gold FEATS).
TEST(Morphologizer, LookedUpFeaturesAgreeWithScoringAndOldFilesLoad) {
  const auto treebank = read_treebank(parlune::test::fixture("tiny/train.conllu"));
  std::ostringstream log;
  auto with_table = Morphologizer::train(treebank, treebank, log);
  BinaryWriter current, old;
  with_table->write(current);
  Tagger::train(treebank, treebank, log, TagTarget::kFeatures)->write(old);
  const std::string old_image = old.image("MORF", 2), current_image = current.image("MORF", 3);
  // The lookup table follows the weights (a count, then 12 bytes an entry): not empty here.
  ASSERT_GT(current_image.size(), old_image.size() + 8);
  EXPECT_EQ(current_image.compare(20, old_image.size() - 24, old_image, 20, old_image.size() - 24),
            0);

  BinaryReader in(old_image, "old.bin", "MORF", 3);
  auto scoring = Morphologizer::read(in);
  const std::vector<std::string> looked_up = features_of(*with_table, treebank);
  EXPECT_EQ(looked_up, features_of(*scoring, treebank));
  std::vector<std::string> gold;
  for (const ConlluSentence& s : treebank)
    for (const ConlluLine& line : s.lines)
      if (line.kind == ConlluLine::Kind::Word) gold.push_back(line.cols[FEATS]);
  EXPECT_EQ(looked_up, gold);

  // A version 2 file must end after the weights: a table there is refused.
  BinaryReader too_long(current.image("MORF", 2), "long.bin", "MORF", 3);
  EXPECT_THROW(Morphologizer::read(too_long), parlune::Error);
}
