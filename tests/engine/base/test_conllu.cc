/*
 * Checks the CoNLL-U reader and writer. A sentence with a multiword token range is read into its
 * words, text and MISC flags, then written back byte for byte. Malformed lines raise errors that
 * name the file and the line. The text comment is read with or without a blank after the equals
 * sign.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/conllu.h"
#include "parlune/nlp.h"

using namespace parlune::detail;

TEST(Conllu, ReadsAndWritesBack) {
  // The 1-2 range line covers "Don't" but is not itself a word, so words() yields four forms. The
  // blank line ends the sentence.
  const std::string text =
      "# text = Don't go.\n"
      "1-2\tDon't\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "1\tDo\tdo\tAUX\tVBP\t_\t3\taux\t_\t_\n"
      "2\tn't\tnot\tPART\tRB\t_\t3\tadvmod\t_\t_\n"
      "3\tgo\tgo\tVERB\tVB\t_\t0\troot\t_\tSpaceAfter=No\n"
      "4\t.\t.\tPUNCT\t.\t_\t3\tpunct\t_\t_\n"
      "\n";
  std::istringstream in(text);
  ConlluReader reader(in, "x.conllu");
  ConlluSentence s;
  ASSERT_TRUE(reader.next(s));
  EXPECT_EQ(s.text(), "Don't go.");
  EXPECT_EQ(s.words(), (std::vector<std::string>{"Do", "n't", "go", "."}));
  // word_indexes() maps word positions to indexes into lines, skipping the comment and range
  // lines. Entry 2 is "go", whose MISC column holds SpaceAfter=No.
  EXPECT_TRUE(has_no_space_after(s.lines[s.word_indexes()[2]].cols[MISC]));
  // The input holds a single sentence, so a second call returns false.
  EXPECT_FALSE(reader.next(s));
  std::ostringstream out;
  ConlluSentence again;
  std::istringstream in2(text);
  // A fresh reader is needed because the first stream is used up. The file name does not appear in
  // the written text, which must equal the input exactly.
  ConlluReader(in2, "x").next(again);
  write_conllu(out, again);
  EXPECT_EQ(out.str(), text);
}

TEST(Conllu, MalformedInputNamesFileAndLine) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"1\ta\tb\n", "bad.conllu:1: a word line must have 10 tab-separated columns, this one has 3"},
      {"# c\n2\ta\t_\t_\t_\t_\t_\t_\t_\t_\n", "bad.conllu:2: word ID 2 is out of order, expected 1"},
      {"x\ta\t_\t_\t_\t_\t_\t_\t_\t_\n", "bad.conllu:1: bad word ID 'x'"},
      {"1\t\t_\t_\t_\t_\t_\t_\t_\t_\n", "bad.conllu:1: the FORM column is empty"},
      {"1\ta\xff\t_\t_\t_\t_\t_\t_\t_\t_\n", "bad.conllu:1: invalid UTF-8 at byte 4 of the line"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    ConlluReader reader(in, "bad.conllu");
    ConlluSentence s;
    try {
      reader.next(s);
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const parlune::Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A text comment with no blank after "=" still gives its text, and an empty one gives "". A
// different key such as text_en is not taken as the sentence text.
TEST(Conllu, TextCommentWithOrWithoutTheBlank) {
  struct Case {
    const char* comment;
    const char* text;
  } cases[] = {
      {"# text = Tôi nhớ", "Tôi nhớ"},
      {"# text =Tôi nhớ", "Tôi nhớ"},
      {"# text =", ""},
      {"# text_en = I remember", ""},
  };
  for (const Case& c : cases) {
    std::istringstream in(std::string(c.comment) + "\n1\tTôi\t_\t_\t_\t_\t_\t_\t_\t_\n\n");
    ConlluReader reader(in, "x.conllu");
    ConlluSentence s;
    ASSERT_TRUE(reader.next(s));
    EXPECT_EQ(s.text(), c.text) << c.comment;
  }
}
