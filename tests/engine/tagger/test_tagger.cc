#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "lemmatizer/attribute_ruler.h"
#include "lemmatizer/lemmatizer.h"
#include "parlune/nlp.h"
#include "tagger/tagger.h"
#include "test_support.h"
#include "test_tiny_treebank.h"

using namespace parlune::detail;
using parlune::test::make_doc;
using parlune::test::TempDir;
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
  TempDir dir;
  auto tagger = train_tiny();
  tagger->save(dir / "a.bin");
  train_tiny()->save(dir / "b.bin");
  EXPECT_EQ(parlune::test::read_file(dir / "a.bin"), parlune::test::read_file(dir / "b.bin"));

  auto loaded = Tagger::load(dir / "a.bin");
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

// Every component file: a damaged, truncated or foreign file gives an Error naming it.
TEST(ComponentFiles, DamagedFilesGiveErrorsNamingTheFile) {
  TempDir dir;
  std::ostringstream log;
  auto treebank = tiny_treebank();
  Tagger::train(treebank, treebank, log)->save(dir / "tagger.bin");
  AttributeRuler::train(treebank, treebank, log)->save(dir / "attribute_ruler.bin");
  Lemmatizer::train(treebank, treebank, log)->save(dir / "lemmatizer.bin");

  using Loader = void (*)(const std::string&);
  struct Component {
    std::string file;
    Loader load;
  } components[] = {
      {"tagger.bin", [](const std::string& p) { Tagger::load(p); }},
      {"attribute_ruler.bin", [](const std::string& p) { AttributeRuler::load(p); }},
      {"lemmatizer.bin", [](const std::string& p) { Lemmatizer::load(p); }},
  };
  for (const auto& c : components) {
    const std::string good = parlune::test::read_file(dir / c.file);
    const std::string other =
        parlune::test::read_file(dir / (c.file == "tagger.bin" ? "lemmatizer.bin" : "tagger.bin"));
    struct Damage {
      const char* what;
      std::string content;
    } damages[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", std::string(200, 'x')},
        {"empty", ""},
        {"other component", other},
        {"flipped byte",
         [&] {
           std::string s = good;
           s[s.size() / 2] ^= 0x40;
           return s;
         }()},
    };
    for (const auto& d : damages) {
      const std::string path = dir / ("damaged_" + c.file);
      parlune::test::write_file(path, d.content);
      try {
        c.load(path);
        ADD_FAILURE() << c.file << " " << d.what << ": loaded without error";
      } catch (const parlune::Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      }
    }
    EXPECT_NO_THROW(c.load(dir / c.file));
    try {
      c.load(dir / "missing.bin");
      ADD_FAILURE() << "missing file loaded";
    } catch (const parlune::Error& e) {
      EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos);
    }
  }
}

// With the checksum off, corrupted payloads must be rejected or loaded, never crash.
TEST(ComponentFiles, CorruptedPayloadsNeverCrash) {
  std::ostringstream log;
  auto treebank = tiny_treebank();
  TempDir dir;
  Tagger::train(treebank, treebank, log)->save(dir / "t.bin");
  Lemmatizer::train(treebank, treebank, log)->save(dir / "l.bin");
  AttributeRuler::train(treebank, treebank, log)->save(dir / "a.bin");
  using Loader = std::unique_ptr<Component> (*)(std::string);
  struct Case {
    std::string file;
    Loader load;
  } cases[] = {
      {"t.bin",
       [](std::string s) -> std::unique_ptr<Component> {
         return Tagger::load_image(std::move(s), "t.bin", false);
       }},
      {"l.bin",
       [](std::string s) -> std::unique_ptr<Component> {
         return Lemmatizer::load_image(std::move(s), "l.bin", false);
       }},
      {"a.bin",
       [](std::string s) -> std::unique_ptr<Component> {
         return AttributeRuler::load_image(std::move(s), "a.bin", false);
       }},
  };
  std::mt19937 rng(7);
  for (const auto& c : cases) {
    const std::string good = parlune::test::read_file(dir / c.file);
    const size_t header = 20, trailer = 4;
    for (int round = 0; round < 300; ++round) {
      std::string image = good;
      int flips = 1 + static_cast<int>(rng() % 4);
      for (int f = 0; f < flips; ++f) {
        size_t at = header + rng() % (image.size() - header - trailer);
        image[at] = static_cast<char>(rng());
      }
      try {
        auto component = c.load(image);
        Doc doc = make_doc({"The", "dogs", " ", "ran", "to", "Xyzzy", "."});
        doc.tokens[1].tag = "NNS";
        component->process(doc);
      } catch (const parlune::Error& e) {
        EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      }
    }
  }
}
