#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "base/binary_io.h"
#include "morphologizer/morphologizer.h"
#include "test_support.h"

using namespace parlune::detail;

namespace {

std::vector<ConlluSentence> read_treebank(const std::string& name) {
  return read_conllu_file(parlune::test::fixture(name));
}

struct Word {
  const char* form;
  const char* upos;
  const char* feats;
};

ConlluSentence sentence(const std::vector<Word>& words) {
  ConlluSentence s;
  for (size_t i = 0; i < words.size(); ++i) {
    ConlluLine line;
    line.kind = ConlluLine::Kind::Word;
    line.cols = {std::to_string(i + 1), words[i].form, "_", words[i].upos, "_", words[i].feats,
                 "0", "dep", "_", "_"};
    s.lines.push_back(line);
  }
  return s;
}

// Runs `morph` over words given as (form, POS); an empty POS is left for the morphologizer.
std::vector<parlune::Token> run(const Morphologizer& morph,
                                const std::vector<std::pair<std::string, std::string>>& words) {
  Doc doc;
  for (const auto& [form, pos] : words) {
    doc.tokens.emplace_back();
    doc.tokens.back().text = form;
    doc.tokens.back().pos = pos;
    doc.is_space.push_back(false);
  }
  morph.process(doc);
  return doc.tokens;
}

std::vector<std::pair<std::string, std::string>> gold_words(const ConlluSentence& s) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const ConlluLine& line : s.lines)
    if (line.kind == ConlluLine::Kind::Word) out.push_back({line.cols[FORM], line.cols[UPOS]});
  return out;
}

std::vector<std::string> split(const std::string& feats) {
  std::vector<std::string> parts;
  std::istringstream in(feats);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  return parts;
}

std::unique_ptr<Morphologizer> train_tiny() {
  std::ostringstream log;
  return Morphologizer::train(read_treebank("tiny/train.conllu"),
                              read_treebank("tiny/dev.conllu"), log);
}

std::string image_of(const Morphologizer& m) {
  BinaryWriter out;
  m.write(out);
  return out.image("MORF", 1);
}

std::unique_ptr<Morphologizer> read_image(std::string image, bool check_crc = true) {
  BinaryReader in(std::move(image), "morphologizer.bin", "MORF", 1, check_crc);
  return Morphologizer::read(in);
}

}  // namespace

// Every feature value given to a word was seen in training with the word's POS, in FEATS
// order; a POS that never had features gives none, whatever the word.
TEST(Morphologizer, ChoosesOnlyValuesSeenWithThePos) {
  const auto train = read_treebank("tiny/train.conllu");
  std::map<std::string, std::set<std::string>> seen;  // POS -> "Feature=Value"
  for (const ConlluSentence& s : train)
    for (const ConlluLine& line : s.lines)
      if (line.kind == ConlluLine::Kind::Word && line.cols[FEATS] != "_")
        for (const std::string& part : split(line.cols[FEATS])) seen[line.cols[UPOS]].insert(part);
  auto morph = train_tiny();

  size_t words = 0;
  for (const ConlluSentence& s : read_treebank("tiny/dev.conllu")) {
    auto pairs = gold_words(s);
    // The same words under every POS of the training data, to reach values the dev data's
    // own POS would not.
    for (const char* pos : {"", "NOUN", "VERB", "AUX", "ADP", "PUNCT"}) {
      if (*pos)
        for (auto& w : pairs) w.second = pos;
      for (const parlune::Token& t : run(*morph, pairs)) {
        ++words;
        ASSERT_FALSE(t.pos.empty()) << t.text;
        const std::vector<std::string> parts = split(t.morph);
        for (const std::string& part : parts)
          EXPECT_EQ(seen[t.pos].count(part), 1u) << t.text << " " << t.pos << " " << t.morph;
        std::vector<std::string> sorted = parts;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(parts, sorted) << t.morph;
        if (t.pos == "ADP" || t.pos == "PUNCT") {
          EXPECT_EQ(t.morph, "") << t.text;
        }
      }
    }
  }
  EXPECT_GT(words, 50u);
  // A POS training never saw keeps its name and gets no features.
  const auto tokens = run(*morph, {{"apples", "NOUN"}, {"apples", "FOREIGN"}});
  EXPECT_EQ(tokens[0].morph, "Number=Plur");
  EXPECT_EQ(tokens[1].pos, "FOREIGN");
  EXPECT_EQ(tokens[1].morph, "");
}

// A word training saw often enough with one POS and one set of features takes them by
// lookup, whatever its context says; a word with mixed features, or seen with that POS too
// rarely, is scored.
TEST(Morphologizer, SettledWordsAreLookedUp) {
  std::vector<ConlluSentence> train;
  for (int k = 0; k < 25; ++k) {
    // "sheep" is plural every time, after words that come before singular nouns elsewhere.
    train.push_back(sentence({{"one", "NUM", "NumType=Card"},
                              {"sheep", "NOUN", "Number=Plur"},
                              {"sleeps", "VERB", "Number=Sing|Person=3"}}));
    train.push_back(sentence({{"one", "NUM", "NumType=Card"},
                              {k % 2 ? "dog" : "cat", "NOUN", "Number=Sing"},
                              {"sleeps", "VERB", "Number=Sing|Person=3"}}));
    train.push_back(sentence({{"fish", "NOUN", k % 2 ? "Number=Sing" : "Number=Plur"},
                              {"swim", "VERB", "Number=Plur|Person=3"}}));
  }
  for (int k = 0; k < 19; ++k)
    train.push_back(sentence({{"deer", "NOUN", "Number=Plur"}, {"run", "VERB", "_"}}));
  std::ostringstream log;
  auto morph = Morphologizer::train(train, {}, log);

  EXPECT_EQ(morph->settled_features("sheep", "NOUN"), "Number=Plur");
  EXPECT_EQ(morph->settled_features("Sheep", "NOUN"), "Number=Plur");  // by lower-cased form
  EXPECT_EQ(morph->settled_features("one", "NUM"), "NumType=Card");
  EXPECT_FALSE(morph->settled_features("sheep", "VERB"));  // not with that POS
  EXPECT_FALSE(morph->settled_features("fish", "NOUN"));   // mixed
  EXPECT_FALSE(morph->settled_features("deer", "NOUN"));   // too rare
  const auto tokens = run(*morph, {{"one", "NUM"}, {"sheep", "NOUN"}, {"sleeps", "VERB"}});
  EXPECT_EQ(tokens[1].morph, "Number=Plur");
  EXPECT_EQ(tokens[2].morph, "Number=Sing|Person=3");
}

// What a file holds comes back whole: the same labels, the same features for every word,
// and the same bytes when written again.
TEST(Morphologizer, FileRoundTrip) {
  auto trained = train_tiny();
  const std::string image = image_of(*trained);
  auto loaded = read_image(image);
  EXPECT_EQ(loaded->labels(), trained->labels());
  EXPECT_EQ(image_of(*loaded), image);
  for (const ConlluSentence& s : read_treebank("tiny_mwt/dev.conllu")) {
    std::vector<std::pair<std::string, std::string>> words = gold_words(s), untagged = words;
    for (auto& w : untagged) w.second.clear();
    for (const auto& input : {words, untagged}) {
      const auto a = run(*trained, input), b = run(*loaded, input);
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_EQ(a[i].morph, b[i].morph);
      }
    }
  }
  const std::vector<std::string>& labels = trained->labels();
  EXPECT_NE(std::find(labels.begin(), labels.end(), "POS=NOUN|Number=Plur"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "POS=PUNCT"), labels.end());
}

// A damaged file gives an Error, never a crash or a model that reads out of bounds: cut
// anywhere, or with any one byte changed (checksum bypassed so that the tables themselves
// are checked).
TEST(Morphologizer, DamagedFilesAreRefused) {
  const std::string image = image_of(*train_tiny());
  const size_t header = 20, trailer = 4;
  const size_t step = std::max<size_t>(1, image.size() / 400);
  for (size_t cut = header; cut < image.size() - trailer; cut += step) {
    std::string damaged = image.substr(0, cut) + image.substr(image.size() - trailer);
    EXPECT_THROW(read_image(damaged, false), parlune::Error) << "cut at " << cut;
  }
  size_t refused = 0;
  for (size_t at = header; at < image.size() - trailer; at += step) {
    for (unsigned char flip : {0x01, 0xff}) {
      std::string damaged = image;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      try {
        auto m = read_image(damaged, false);
        run(*m, {{"The", ""}, {"dogs", "NOUN"}, {"ran", "VERB"}, {".", ""}});
      } catch (const parlune::Error&) {
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0u);
  std::string bad_crc = image;
  bad_crc[header + 3] ^= 0x10;
  EXPECT_THROW(read_image(bad_crc), parlune::Error);
}
