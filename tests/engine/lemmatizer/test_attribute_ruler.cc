/*
 * Trains the attribute ruler on the tiny treebank and checks POS mapping on both the trained ruler
 * and its read-back copy. A tag maps to its coarse POS, and the tagger's joint POS guess overrides
 * the tag. A missing or unknown tag leaves the POS empty, and white space becomes SPACE. A word
 * seen with a POS other than its tag's becomes an exception.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "lemmatizer/attribute_ruler.h"
#include "test_support.h"
#include "test_tiny_treebank.h"

using namespace parlune::detail;
using parlune::test::make_doc;
using parlune::test::tiny_treebank;

TEST(AttributeRuler, PosFromTagGuessAndWhiteSpace) {
  std::ostringstream log;
  auto treebank = tiny_treebank();
  auto ruler = AttributeRuler::train(treebank, treebank, log);
  auto loaded = parlune::test::round_trip(*ruler);

  struct Case {
    std::string text, tag, guess, pos;
  } cases[] = {
      {"dog", "NN", "", "NOUN"}, {"Paris", "NNP", "", "PROPN"},
      {"home", "RB", "", "ADV"}, {"dog", "NN", "PROPN", "PROPN"},  // the tagger's joint guess wins
      {"dog", "", "", ""},    // no tag, no guess: nothing to map
      {"dog", "XX", "", ""},  // unknown tag
      {" ", "_SP", "", "SPACE"},
  };
  for (const AttributeRuler* r : {ruler.get(), loaded.get()}) {
    for (const auto& c : cases) {
      Doc doc = make_doc({c.text});
      doc.tokens[0].tag = c.tag;
      // The case's one guess becomes a one-element pos_guess list for the single-token doc.
      if (!c.guess.empty()) doc.pos_guess = {c.guess};
      r->process(doc);
      EXPECT_EQ(doc.tokens[0].pos, c.pos) << c.text << " " << c.tag;
    }
  }
}

TEST(AttributeRuler, LearnsWordExceptions) {
  // DT maps to DET, but "that"/DT is a pronoun twice in the data: an exception.
  auto treebank = tiny_treebank();
  std::string extra =
      "1\tthat\tthat\tPRON\tDT\t_\t0\troot\t_\t_\n2\tthat\tthat\tPRON\tDT\t_\t1\tdep\t_\t_\n\n";
  std::istringstream in(extra);
  ConlluReader reader(in, "extra.conllu");
  ConlluSentence s;
  while (reader.next(s)) treebank.push_back(s);
  std::ostringstream log;
  auto ruler = AttributeRuler::train(treebank, {}, log);
  // The capitalised "That" still takes the learnt exception for "that", while "the" keeps the
  // plain DT mapping.
  Doc doc = make_doc({"That", "the"});
  doc.tokens[0].tag = "DT";
  doc.tokens[1].tag = "DT";
  ruler->process(doc);
  EXPECT_EQ(doc.tokens[0].pos, "PRON");
  EXPECT_EQ(doc.tokens[1].pos, "DET");
}
