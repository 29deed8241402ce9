/*
 * Tests a tokenizer that learns, from a treebank whose word forms contain blanks, which runs of
 * syllables to join into one token. A tokenizer trained once on a generated Vietnamese-like
 * treebank is shared by several tests. tokens_of tokenizes a text and checks that the token texts,
 * each followed by its single blank, give the text back. Other tests look at SyllableDictionary
 * directly (syllable positions, prefixes, lower-casing), at the shape letters a SyllableWords::Run
 * gives its syllables, at an English treebank that learns nothing, and at a file round trip that
 * refuses malformed dictionary lists.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/binary_io.h"
#include "base/conllu.h"
#include "model/components.h"
#include "test_support.h"
#include "tokenizer/tokenizer.h"

using namespace parlune::detail;

namespace {

// A Vietnamese-like treebank: word forms of several syllables joined by blanks.
std::vector<ConlluSentence> syllable_treebank() {
  // "8 - 9" is one word form here, yet the tokenizer still splits the punctuation, as the last
  // case of the first test checks.
  const std::vector<std::vector<std::string>> sentences = {
      {"Tôi", "ở", "Hà Nội", "."},
      {"Anh", "chủ tịch", "xã", "nhắc", "lại", "."},
      {"Hà Nội", "là", "thủ đô", "của", "Việt Nam", "."},
      {"Tôi", "nhớ", "lời", "anh", "chủ tịch", "."},
      {"Việt Nam", "có", "nhiều", "tỉnh", "."},
      {"Chủ tịch", "ở", "thủ đô", "."},
      {"Nhà", "tôi", "ở", "Việt Nam", "."},
      {"Anh", "ấy", "là", "chủ tịch", "của", "Hà Nội", "."},
      {"Ngày", "8 - 9", "ở", "Hà Nội", "."},
  };
  std::string conllu;
  // Each sentence goes in five times, 45 sentences in all, so every joined form is seen
  // repeatedly.
  for (int copy = 0; copy < 5; ++copy)
    for (const auto& words : sentences) {
      for (size_t k = 0; k < words.size(); ++k)
        conllu += std::to_string(k + 1) + "\t" + words[k] + "\t_\tX\t_\t_\t_\t_\t_\t_\n";
      conllu += "\n";
    }
  std::istringstream in(conllu);
  ConlluReader reader(in, "vi.conllu");
  std::vector<ConlluSentence> out;
  ConlluSentence s;
  while (reader.next(s)) out.push_back(s);
  return out;
}

const Tokenizer& syllable_tokenizer() {
  // A function-local static is built on first use only, so the training runs once however many
  // tests call this.
  static const Tokenizer t = [] {
    std::ostringstream log;
    return Tokenizer::train(syllable_treebank(), log);
  }();
  return t;
}

// The tokens of `text`, and checks that tokens and their blanks give the text back.
std::vector<std::string> tokens_of(const Tokenizer& t, const std::string& text) {
  Doc doc;
  t.tokenize(text, doc);
  EXPECT_EQ(doc.tokens.size(), doc.is_space.size());
  std::string rebuilt;
  std::vector<std::string> out;
  for (const auto& tok : doc.tokens) {
    // space_after stands for exactly one blank; any further white space is a token of its own, so
    // the rebuild matches only if no character was dropped.
    rebuilt += tok.text + (tok.space_after ? " " : "");
    out.push_back(tok.text);
  }
  EXPECT_EQ(rebuilt, text);
  return out;
}

using Tokens = std::vector<std::string>;

TEST(SyllableWords, JoinsTheSyllablesOfWordsAsTheTreebankDoes) {
  struct Case {
    const char* name;
    std::string text;
    Tokens tokens;
  } cases[] = {
      {"two words of two syllables",
       "Tôi ở Hà Nội với chủ tịch .",
       {"Tôi", "ở", "Hà Nội", "với", "chủ tịch", "."}},
      {"word at the start and glued punctuation",
       "Việt Nam có thủ đô.",
       {"Việt Nam", "có", "thủ đô", "."}},
      {"two blanks are no syllable break", "Hà  Nội", {"Hà", " ", "Nội"}},
      {"a line break neither", "Hà\nNội", {"Hà", "\n", "Nội"}},
      {"punctuation without a blank", "Hà,Nội", {"Hà", ",", "Nội"}},
      {"single syllables stay", "Tôi nhớ lời anh", {"Tôi", "nhớ", "lời", "anh"}},
      {"punctuation joins nothing, though the treebank joins it",
       "Ngày 8 - 9 ở Hà Nội .",
       {"Ngày", "8", "-", "9", "ở", "Hà Nội", "."}},
  };
  // In "Hà  Nội" the first blank becomes Hà's space_after and the second becomes a token, so the
  // two syllables are not joined.
  for (const Case& c : cases)
    EXPECT_EQ(tokens_of(syllable_tokenizer(), c.text), c.tokens) << c.name;
  EXPECT_FALSE(syllable_tokenizer().rules().syllable_words.empty());
}

TEST(SyllableWords, DictionaryKnowsWhereSyllablesStandInWords) {
  SyllableDictionary d;
  // From "chủ tịch nước", "chủ" is a head, "nước" a tail, and the middle "tịch" counts as both;
  // "tôi" has one syllable and is a single.
  for (const char* w : {"chủ tịch nước", "hà nội", "tôi"}) d.add_word(w);
  struct Case {
    const char* syllable;
    bool head, tail, single;
  } cases[] = {
      {"chủ", true, false, false}, {"tịch", true, true, false}, {"nước", false, true, false},
      {"hà", true, false, false},  {"nội", false, true, false}, {"tôi", false, false, true},
      {"anh", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.heads.count(c.syllable), c.head) << c.syllable;
    EXPECT_EQ(d.tails.count(c.syllable), c.tail) << c.syllable;
    EXPECT_EQ(d.singles.count(c.syllable), c.single) << c.syllable;
  }
  // Prefixes are the proper leading syllable runs of words with several syllables, so neither "chủ
  // tịch nước" nor "hà nội" is one.
  EXPECT_EQ(d.prefixes, (std::unordered_set<std::string>{"chủ", "chủ tịch", "hà"}));
}

TEST(SyllableWords, LowerCaseOfVietnameseCapitals) {
  // The ẞ and Ⴀ cases stay unchanged, and text that is already lower case comes back as it was.
  const std::pair<std::string, std::string> cases[] = {
      {"Ủy ban", "ủy ban"}, {"ƯỚC", "ước"},   {"Ơn", "ơn"},         {"HÀ NỘI", "hà nội"},
      {"ĐẢNG", "đảng"},     {"Ỹ", "ỹ"},       {"Ḁ", "ḁ"},           {"ủy ơn ư", "ủy ơn ư"},
      {"ẞ", "ẞ"},           {"Ⴀ", "Ⴀ"},       {"New York", "new york"},
  };
  std::string lower;
  for (const auto& [written, expected] : cases) {
    // The same buffer serves every case, so lower must replace what it held before rather than
    // append to it.
    SyllableDictionary::lower(written, lower);
    EXPECT_EQ(lower, expected) << written;
  }
}

TEST(SyllableWords, ShapesOfSyllables) {
  struct Case {
    std::string_view syllable;
    char shape;
  } cases[] = {
      {"HCM", 'U'}, {"LBKT", 'U'}, {"ĐẢNG", 'U'}, {"TP.", 'C'}, {"Hà", 'C'}, {"H", 'C'},
      {"A5", 'C'},  {"hà", 'l'},   {"ủy", 'l'},   {"8", 'D'},   {"-", 'p'},  {"–", 'p'},
  };
  std::vector<std::string_view> written;
  std::string expected;
  for (const Case& c : cases) {
    written.push_back(c.syllable);
    expected += c.shape;
  }
  // set gives one shape letter per syllable, in order. Here that is "UUUCCCCllDpp": the capitals
  // runs HCM, LBKT and ĐẢNG give U, while TP., Hà, H and A5 give C.
  SyllableWords::Run run;
  run.set(written);
  EXPECT_EQ(std::string(run.shapes.begin(), run.shapes.end()), expected);
}

TEST(SyllableWords, TreebanksWithoutSuchWordsLearnNothing) {
  std::ostringstream log;
  const Tokenizer english =
      Tokenizer::train(read_conllu_file(parlune::test::fixture("tiny/train.conllu")), log);
  // The tiny English treebank has no forms with blanks, so nothing is learnt and "New York" stays
  // two tokens.
  EXPECT_TRUE(english.rules().syllable_words.empty());
  EXPECT_EQ(tokens_of(english, "New York is big ."), (Tokens{"New", "York", "is", "big", "."}));
}

TEST(SyllableWords, SurviveTheFileAndRefuseBadEntries) {
  BinaryWriter written;
  syllable_tokenizer().write(written);
  // The file image round trip must keep the learnt words, so the tokenizer that is read back still
  // joins "Chủ tịch" and "Hà Nội".
  const auto read =
      read_component_image("tokenizer", component_image("tokenizer", written), "tokenizer.bin");
  const auto& t = dynamic_cast<const Tokenizer&>(*read);
  EXPECT_EQ(tokens_of(t, "Chủ tịch ở Hà Nội ."), (Tokens{"Chủ tịch", "ở", "Hà Nội", "."}));

  // The dictionary lists of the file: words of several syllables, then words of one.
  struct Bad {
    const char* name;
    std::vector<std::string> several, one;
  } cases[] = {
      {"one syllable among several", {"hà"}, {"tôi"}},
      {"several among one", {"hà nội"}, {"chủ tịch"}},
      {"two blanks", {"hà  nội"}, {}},
      {"leading blank", {" hà nội"}, {}},
      {"single syllables only", {}, {"tôi"}},
      {"invalid UTF-8", {"h\xff n"}, {}},
  };
  for (const Bad& c : cases) {
    BinaryWriter bad;
    // Each bad payload starts with an empty weight table and then the two lists, in the order the
    // comment above gives.
    SparseWeights(2, {}, {}, {}).write(bad);
    bad.strings(c.several);
    bad.strings(c.one);
    // The image is written and read back under the same tag and format, so only the checks in
    // SyllableWords::read can throw.
    BinaryReader in(bad.image("TEST", 1), "syllables.bin", "TEST", 1);
    EXPECT_THROW(SyllableWords::read(in), parlune::Error) << c.name;
  }
}

}  // namespace
