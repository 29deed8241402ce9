#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/binary_io.h"
#include "model/components.h"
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
// scored; the table is part of the file: a morphologizer read back writes the same file and
// gives the same (gold) FEATS on the training text, and a file cut before the table's end is
// refused.
TEST(Morphologizer, LookedUpFeaturesSurviveTheFileAndMatchGold) {
  const auto treebank = read_treebank(parlune::test::fixture("tiny/train.conllu"));
  std::ostringstream log;
  auto trained = Morphologizer::train(treebank, treebank, log);
  BinaryWriter written;
  trained->write(written);
  const std::string image = component_image("morphologizer", written);
  const auto read = read_component_image("morphologizer", image, "morphologizer.bin");
  BinaryWriter again;
  read->write(again);
  EXPECT_EQ(component_image("morphologizer", again), image);

  const std::vector<std::string> looked_up = features_of(*trained, treebank);
  EXPECT_EQ(looked_up, features_of(dynamic_cast<const Morphologizer&>(*read), treebank));
  std::vector<std::string> gold;
  for (const ConlluSentence& s : treebank)
    for (const ConlluLine& line : s.lines)
      if (line.kind == ConlluLine::Kind::Word) gold.push_back(line.cols[FEATS]);
  EXPECT_EQ(looked_up, gold);

  // The payload without its last entry (12 bytes), size and checksum fixed up.
  BinaryWriter cut;
  cut.bytes(std::string_view(image).substr(20, image.size() - 24 - 12));
  EXPECT_THROW(read_component_image("morphologizer", component_image("morphologizer", cut),
                                    "morphologizer.bin"),
               parlune::Error);
}
