#include <gtest/gtest.h>

#include <sstream>

#include "parlune/nlp.h"
#include "tagger/tagger.h"
#include "test_support.h"
#include "test_tiny_treebank.h"

using namespace parlune::detail;
using parlune::test::make_doc;
using parlune::test::tiny_treebank;

namespace {

std::unique_ptr<Tagger> train_tiny() {
  std::ostringstream log;
  auto treebank = tiny_treebank();
  return Tagger::train(treebank, treebank, log);
}

std::vector<std::string> tags_of(const Doc& doc) {
  std::vector<std::string> tags;
  for (const auto& t : doc.tokens) tags.push_back(t.tag);
  return tags;
}

}  // namespace

TEST(Tagger, LearnsTinyTreebankAndSkipsWhiteSpace) {
  auto tagger = train_tiny();
  Doc doc = make_doc({"The", "dog", "  ", "runs", ".", "Cats", "went", "to", "Paris", "."});
  tagger->process(doc);
  EXPECT_EQ(tags_of(doc), (std::vector<std::string>{"DT", "NN", "_SP", "VBZ", ".", "NNS", "VBD",
                                                    "IN", "NNP", "."}));
  ASSERT_EQ(doc.pos_guess.size(), doc.tokens.size());
  EXPECT_EQ(doc.pos_guess[0], "DET");
  EXPECT_EQ(doc.pos_guess[2], "SPACE");
  EXPECT_EQ(doc.pos_guess[8], "PROPN");
  // Labels are the fine-grained tags, white space included.
  const auto& labels = tagger->labels();
  EXPECT_NE(std::find(labels.begin(), labels.end(), "_SP"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "VBD"), labels.end());
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "DET"), labels.end());
}

// A treebank without fine-grained tags: the coarse tags take their place, so the label list
// (what the tag set viewer shows) holds the Universal POS tags, each with an explanation.
TEST(Tagger, WithoutFineTagsTheLabelsAreTheCoarseTags) {
  auto treebank = tiny_treebank();
  for (auto& sentence : treebank)
    for (auto& line : sentence.lines)
      if (line.kind == ConlluLine::Kind::Word) line.cols[XPOS] = "_";
  std::ostringstream log;
  auto tagger = Tagger::train(treebank, treebank, log);
  EXPECT_EQ(tagger->labels(), (std::vector<std::string>{"ADP", "ADV", "DET", "NOUN", "PROPN",
                                                        "PUNCT", "VERB", "_SP"}));
  for (const auto& label : tagger->labels()) EXPECT_TRUE(parlune::explain(label)) << label;
  Doc doc = make_doc({"The", "dog", "runs", "."});
  tagger->process(doc);
  EXPECT_EQ(tags_of(doc), (std::vector<std::string>{"DET", "NOUN", "VERB", "PUNCT"}));
}

TEST(Tagger, SaveLoadKeepsPredictionsAndTrainingIsDeterministic) {
  auto tagger = train_tiny();
  EXPECT_EQ(parlune::test::image_of(*tagger), parlune::test::image_of(*train_tiny()));

  auto loaded = parlune::test::round_trip(*tagger);
  EXPECT_EQ(loaded->labels(), tagger->labels());
  Doc a = make_doc({"A", "bird", "sleeps", "\n", "Anna", "likes", "dogs", "."});
  Doc b = a;
  tagger->process(a);
  loaded->process(b);
  EXPECT_EQ(tags_of(a), tags_of(b));
  EXPECT_EQ(a.pos_guess, b.pos_guess);
}

TEST(Tagger, EmptyDocumentAndOnlyWhiteSpace) {
  auto tagger = train_tiny();
  Doc empty;
  tagger->process(empty);
  EXPECT_TRUE(empty.tokens.empty());
  Doc blank = make_doc({" ", "\t"});
  tagger->process(blank);
  EXPECT_EQ(tags_of(blank), (std::vector<std::string>{"_SP", "_SP"}));
}

// A file with a valid checksum may announce tables whose product would take hundreds of GB
// (here 2^20 cached words x 65535 labels); it is refused before anything is allocated.
TEST(Tagger, AFileAskingForAHugeWordCacheIsRefused) {
  constexpr uint32_t kClasses = 0xffff;
  BinaryWriter out;
  out.strings({"NN"});                           // tags
  out.strings({"NOUN"});                         // coarse POS
  out.u32s(std::vector<uint32_t>(kClasses, 0));  // joint label -> tag
  out.u32s(std::vector<uint32_t>(kClasses, 0));  // joint label -> POS
  out.u64(0);                                    // ambiguity classes
  out.u64(0);                                    // word -> ambiguity class
  out.u32s({});                                  // label set ends
  out.u32s({});                                  // label sets
  out.u64(0);                                    // word -> label set
  out.u32(kClasses);                             // weights: classes, features, entries
  out.u64(0);
  out.u64(0);
  out.strings(std::vector<std::string>(size_t{1} << 20, "a"));  // word cache
  out.u64(0);                                                   // lexicon classes
  out.u64(0);                                                   // word -> lexicon class
  out.u64(0);                                                   // settled labels
  try {
    read_component_image("tagger", component_image("tagger", out), "tagger.bin");
    ADD_FAILURE() << "no error";
  } catch (const parlune::Error& e) {
    EXPECT_STREQ(e.what(), "The model file tagger.bin is damaged: the word cache is too large.");
  }
}
